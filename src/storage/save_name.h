#pragma once

#include <QString>
#include <QStringList>
#include <optional>

#include "platform/os/folder_handle.h"

namespace storage {

/// A save's file level never starts with this: the replacement's temporary files do, and the
/// movie may neither name nor delete one of them.
using os::kTemporaryFilePrefix;

/// A file name the movie gave, taken apart into the levels below the save folder.
struct SaveName {
  QStringList folders;  // outermost first; empty for a file directly in the save folder
  QString file;
};

/// Accepts a name only when it stays inside the save folder. "/" and "\" both separate levels
/// (as they did on Windows); empty and "." levels are skipped. Refused: an empty name, an
/// absolute one, any ".." level, a name ending in a separator or ".", a NUL character, and a
/// file level starting with kTemporaryFilePrefix. nullopt and *error when refused.
std::optional<SaveName> ParseSaveName(const QString& fileName, vorn::Error* error = nullptr);

}  // namespace storage
