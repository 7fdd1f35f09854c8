#pragma once

#include <QString>

#include "common/error.h"

namespace storage {

// The files the movie names with its "data" and "delete" commands. A name is taken apart by
// ParseSaveName (save_name.h) and is refused, with nothing written or deleted, unless it stays
// inside the save folder; no level below the save folder may be a symbolic link.

/// Replaces the file `fileName` below `saveFolder` with `text`: split into lines at CR LF, CR or
/// LF, each line followed by CR LF, in Windows-1252 with '?' for what the code page lacks. A
/// missing folder directly above the file is created; a missing one further up fails the write.
/// The old file or the new one survives any crash (see os::FolderHandle::ReplaceFile).
/// false and *error on failure.
bool WriteSaveFile(const QString& saveFolder, const QString& fileName, const QString& text,
                   vorn::Error* error = nullptr);

/// Deletes the file `fileName` below `saveFolder`. true when it is gone, also when it (or a
/// folder above it) never existed; false and *error when the name is refused or deletion fails.
bool DeleteSaveFile(const QString& saveFolder, const QString& fileName,
                    vorn::Error* error = nullptr);

}  // namespace storage
