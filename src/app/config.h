#pragma once

#include <QString>

namespace app {

class ConfigFile;

/// The game's configuration, CONFIG/application.ini beside the executable: every key the
/// program reads, with its type and default, read once at start. No key name appears anywhere
/// else.
struct Config {
  QString saveDir;         // SaveDir: the game's own level of the save folder's path
  bool sharedDir = false;  // sharedDir: exactly "1" puts the saves in the folder all users share
  QString title;           // title: the window's caption and the program's name in its boxes
  QString flashWarning;    // FlashWarning: the text shown when no usable Flash engine is there
  QString flashLink;       // FlashLink: where that text's link leads

  bool operator==(const Config&) const = default;
};

/// The keys' values in `file`; an absent or empty key gives its default.
Config ReadConfig(const ConfigFile& file);

/// Reads CONFIG/application.ini in `executableFolder`; a missing or unreadable file gives the
/// defaults.
Config LoadConfig(const QString& executableFolder);

}  // namespace app
