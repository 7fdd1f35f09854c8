#pragma once

#include <QString>
#include <optional>
#include <utility>

#include "common/error.h"

namespace app {

/// The save folder and its files, as the main window uses them. The file names come from the
/// movie; the store refuses any that would lead out of the save folder.
class SaveStore {
 public:
  virtual ~SaveStore() = default;

  /// Makes the save folder of the game folder `gameFolderName`, and each missing level above
  /// it; returns its path, which ends in "/".
  virtual QString MakeFolder(const QString& gameFolderName) = 0;
  /// Writes the files a first start needs ("players") where they are missing.
  virtual void CreateDefaults(const QString& saveFolder) = 0;
  /// The options text handed to the movie at start; a missing file is first written with its
  /// default. nullopt and *error when it cannot be had.
  virtual std::optional<QString> OptionsText(const QString& saveFolder, vorn::Error* error) = 0;
  /// Replaces the file `fileName` with `text`; the old file or the new one survives any crash.
  virtual bool Write(const QString& saveFolder, const QString& fileName, const QString& text,
                     vorn::Error* error) = 0;
  /// Deletes the file `fileName`; true also when it was not there.
  virtual bool Delete(const QString& saveFolder, const QString& fileName, vorn::Error* error) = 0;
};

/// The save folder on disk, below the data folder the start-up chose.
class DiskSaveStore final : public SaveStore {
 public:
  explicit DiskSaveStore(QString dataFolder) : m_dataFolder(std::move(dataFolder)) {}

  QString MakeFolder(const QString& gameFolderName) override;
  void CreateDefaults(const QString& saveFolder) override;
  std::optional<QString> OptionsText(const QString& saveFolder, vorn::Error* error) override;
  bool Write(const QString& saveFolder, const QString& fileName, const QString& text,
             vorn::Error* error) override;
  bool Delete(const QString& saveFolder, const QString& fileName, vorn::Error* error) override;

 private:
  QString m_dataFolder;
};

}  // namespace app
