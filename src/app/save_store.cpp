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
  QString why;
  std::optional<QString> text = storage::OptionsAtCreation(saveFolder, &why);
  if (!text) vorn::Error::Set(error, why);
  return text;
}

bool DiskSaveStore::Write(const QString& saveFolder, const QString& fileName, const QString& text,
                          vorn::Error* error) {
  QString why;
  return storage::WriteSaveFile(saveFolder, fileName, text, &why) || vorn::Error::Set(error, why);
}

bool DiskSaveStore::Delete(const QString& saveFolder, const QString& fileName, vorn::Error* error) {
  QString why;
  return storage::DeleteSaveFile(saveFolder, fileName, &why) || vorn::Error::Set(error, why);
}

}  // namespace app
