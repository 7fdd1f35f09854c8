#pragma once

#include <QString>
#include <optional>

#include "common/error.h"

namespace storage {

/// Builds dataFolder + "/Oxtander/" + gameFolderName + "/SAVE/" and creates each missing level,
/// one at a time, ignoring failures (later file operations report them). Always ends in "/".
/// Removes the temporary files that interrupted replacements left in it or below it, once
/// they are a minute old; links are neither followed nor removed.
/// An empty game folder name gives "Oxtander//SAVE/", kept as is; the file system reads it as one.
QString MakeSaveFolder(const QString& dataFolder, const QString& gameFolderName);

/// Writes "players" with its default line when it does not exist; an existing one is untouched.
void CreatePlayersIfMissing(const QString& saveFolder);

/// The text handed to the movie at start: the lines of "options", each followed by CR LF. A
/// missing file is first written with its default line. nullopt and *error on failure.
std::optional<QString> OptionsAtCreation(const QString& saveFolder, vorn::Error* error = nullptr);

}  // namespace storage
