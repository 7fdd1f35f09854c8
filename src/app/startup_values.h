#pragma once

#include <QString>
#include <QStringList>

namespace app {

class ConfigFile;

/// What start-up learns from the command line and the configuration; fixed for the whole run.
struct StartupValues {
  bool cheats = false;          // "useCheats" as the first argument
  bool checkFullScreen = true;  // cleared by "noCheckFS": no automatic full screen
  bool sharedFolder = false;    // sharedDir=1: saves go to the folder all users share
  QString gameFolderName;       // SaveDir: one level of the save folder's path
};

/// Reads the values from `arguments` (without the program name) and from `config`.
StartupValues ReadStartupValues(const QStringList& arguments, const ConfigFile& config);

}  // namespace app
