/*
 * Implements SaveStore on disk by handing each call, with its arguments unchanged, to the matching
 * storage function. Only MakeFolder adds the data folder given at construction, and the path it
 * returns is the save folder that the other calls take.
 */
#include "app/save_store.h"

#include "storage/save_file.h"
#include "storage/save_folder.h"

namespace app {

QString DiskSaveStore::MakeFolder(const QString& gameFolderName) {
  return storage::MakeSaveFolder(m_dataFolder, gameFolderName);
}

void DiskSaveStore::CreateDefaults(const QString& saveFolder) {
  storage::CreatePlayersIfMissing(saveFolder);
}

std::optional<QString> DiskSaveStore::OptionsText(const QString& saveFolder, vorn::Error* error) {
  return storage::OptionsAtCreation(saveFolder, error);
}

bool DiskSaveStore::Write(const QString& saveFolder, const QString& fileName, const QString& text,
                          vorn::Error* error) {
  return storage::WriteSaveFile(saveFolder, fileName, text, error);
}

bool DiskSaveStore::Delete(const QString& saveFolder, const QString& fileName, vorn::Error* error) {
  return storage::DeleteSaveFile(saveFolder, fileName, error);
}

}  // namespace app
