/*
 * Carries out the movie's save and delete requests on files below the save folder. Each request
 * parses the name into folder levels and a file level. It then walks down from the save folder one
 * child handle at a time and acts on the file through the handle of the folder that holds it. A
 * write may create only the innermost folder. A delete creates nothing and takes a missing level
 * as success.
 */
#include "storage/save_file.h"

#include <optional>

#include "platform/os/folder_handle.h"
#include "storage/save_name.h"
#include "storage/text_file.h"

namespace storage {
namespace {

using namespace Qt::Literals::StringLiterals;

// Opens the folder that holds the file. Every level must exist, except that the last one is
// created when `createLast` is set; *missing tells when a level was not there.
std::optional<os::FolderHandle> OpenHolder(const QString& saveFolder, const SaveName& name,
                                           bool createLast, vorn::Error* error, bool* missing) {
  std::optional<os::FolderHandle> folder = os::FolderHandle::Open(saveFolder, error);
  for (qsizetype i = 0; folder && i < name.folders.size(); ++i) {
    const QString& level = name.folders[i];
    bool levelMissing = false;
    std::optional<os::FolderHandle> child = folder->OpenChild(level, error, &levelMissing);
    // Only the last level may be made, and it is opened again so the walk goes on through a
    // handle. For "profiles/p1" with no "profiles", that folder is created; for "a/b/f" with no
    // "a", the walk stops at "a".
    if (!child && levelMissing && createLast && i == name.folders.size() - 1 &&
        folder->MakeChild(level, error)) {
      child = folder->OpenChild(level, error, &levelMissing);
    }
    // The loop stops at the first level that fails, so *missing tells whether that level was
    // absent or failed for another reason.
    if (!child && missing) *missing = levelMissing;
    folder = std::move(child);
  }
  return folder;
}

}  // namespace

bool WriteSaveFile(const QString& saveFolder, const QString& fileName, const QString& text,
                   vorn::Error* error) {
  const std::optional<SaveName> name = ParseSaveName(fileName, error);
  if (!name) return false;
  const std::optional<QByteArray> bytes = TextFileBytes(text);
  if (!bytes) {
    return vorn::Error::Set(error, u"The C library has no Windows-1252 converter"_s);
  }
  const std::optional<os::FolderHandle> holder =
      OpenHolder(saveFolder, *name, true, error, nullptr);
  return holder && holder->ReplaceFile(name->file, *bytes, error);
}

bool DeleteSaveFile(const QString& saveFolder, const QString& fileName, vorn::Error* error) {
  const std::optional<SaveName> name = ParseSaveName(fileName, error);
  if (!name) return false;
  bool missing = false;
  const std::optional<os::FolderHandle> holder =
      OpenHolder(saveFolder, *name, false, error, &missing);
  if (!holder) {
    if (missing && error) *error = vorn::Error();  // nothing there to delete is the outcome wanted
    // A missing level means nothing exists to delete, which counts as success; any other failure
    // to open returns false with *error kept.
    return missing;
  }
  return holder->RemoveFile(name->file, error);
}

}  // namespace storage
