#pragma once

#include <QByteArrayView>
#include <QString>
#include <QStringView>
#include <ctime>
#include <optional>
#include <utility>
#include <vector>

#include "common/error.h"

namespace os {

/// Names of the temporary files a replacement writes start with this, so that their owner can
/// tell them from its own files and clean up what a crash left.
inline constexpr char kTemporaryFilePrefix[] = ".vorn-tmp-";

/// Whether `name` is one a replacement gives its temporary file: the prefix and 12 letters or
/// digits.
bool IsTemporaryFileName(QStringView name);

/// The steps of FolderHandle::ReplaceFile, in order, each reported once done.
enum class ReplaceStep { TemporaryCreated, Written, Synced, Closed, Renamed, FolderSynced };

/// Has `observer` called after each step of every replacement in this process, or no one
/// (nullptr, the default): the seam through which a test stops a replacement between two steps,
/// by ending the process there, to see what a crash at that point leaves.
void SetReplaceStepObserver(void (*observer)(ReplaceStep step));

/// An open folder of the file system. Every name given to it is one plain level ("a", never
/// "a/b", "." or ".."), looked up from the open folder and never through a symbolic link, so
/// neither a link nor a folder renamed meanwhile can lead an operation out of it.
class FolderHandle {
 public:
  /// Opens the folder at `path`; the path itself may pass through symbolic links.
  static std::optional<FolderHandle> Open(const QString& path, vorn::Error* error = nullptr);

  FolderHandle(FolderHandle&& other) noexcept;
  FolderHandle& operator=(FolderHandle&& other) noexcept;
  FolderHandle(const FolderHandle&) = delete;
  FolderHandle& operator=(const FolderHandle&) = delete;
  ~FolderHandle();

  /// Opens the subfolder `name`. Fails on a link or a file; *missing tells a name not there.
  std::optional<FolderHandle> OpenChild(const QString& name, vorn::Error* error = nullptr,
                                        bool* missing = nullptr) const;

  /// Creates the subfolder `name` and syncs this folder so the new entry survives a power cut.
  /// An existing one is fine.
  bool MakeChild(const QString& name, vorn::Error* error = nullptr) const;

  /// Replaces the file `name` whole: writes a temporary file here, syncs it, renames it over
  /// `name` and syncs this folder. A crash at any point leaves the old file or the new one; a
  /// leftover temporary file carries kTemporaryFilePrefix. Keeps an old file's permissions.
  /// Refuses a link or a folder at `name`. False: the old file is untouched, except when only
  /// the final folder sync failed, in which case the new file is in place but maybe not on disk.
  bool ReplaceFile(const QString& name, QByteArrayView bytes, vorn::Error* error = nullptr) const;

  /// Deletes the file `name` and syncs this folder; a missing file is success. Refuses a link.
  bool RemoveFile(const QString& name, vorn::Error* error = nullptr) const;

  struct Entry {
    enum class Kind { File, Folder, Other };  // a link is Other, whatever it points to
    QString name;
    Kind kind = Kind::Other;
    std::time_t modified = 0;
  };
  /// What this folder holds, "." and ".." left out; nothing is followed.
  std::optional<std::vector<Entry>> Entries(vorn::Error* error = nullptr) const;

 private:
  FolderHandle(int fd, QString path) : m_fd(fd), m_path(std::move(path)) {}

  int m_fd = -1;
  QString m_path;  // for messages only; operations go through m_fd
};

}  // namespace os
