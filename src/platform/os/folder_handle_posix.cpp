/*
 * Implements FolderHandle on POSIX by keeping one open folder descriptor and running every
 * operation through the *at calls relative to it, with links never followed at the last name. Open
 * makes the first handle from a path, and OpenChild and MakeChild step down one plain name at a
 * time. ReplaceFile writes a temporary file with a random name, syncs it, renames it over the
 * target and syncs the folder. It reports each step to the process-wide observer. UniqueFd closes
 * the temporary descriptor on every early return. Failures go to vorn::Error with the errno of the
 * failing call.
 */
#include "platform/os/folder_handle.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QRandomGenerator>
#include <cerrno>
#include <utility>

namespace os {
namespace {

using namespace Qt::Literals::StringLiterals;

// Only a name collision (EEXIST) earns another try; eight collisions in a row end the replacement.
constexpr int kTemporaryNameAttempts = 8;
// IsTemporaryFileName checks for exactly this many characters after the prefix.
constexpr int kRandomLength = 12;

// One observer for the whole process, shared by every handle; null means no step is reported.
void (*g_replaceStepObserver)(ReplaceStep) = nullptr;

void Reached(ReplaceStep step) {
  if (g_replaceStepObserver) g_replaceStepObserver(step);
}

bool Fail(vorn::Error* error, const QString& message, int errorNumber) {
  return vorn::Error::SetErrno(error, message, errorNumber);
}

bool Refuse(vorn::Error* error, const QString& message) { return vorn::Error::Set(error, message); }

// Defends the one-level contract even if a caller got it wrong.
bool IsPlainName(const QString& name) {
  // A NUL is refused because the encoded C string would end there and name a different file.
  return !name.isEmpty() && name != u"."_s && name != u".."_s && !name.contains(u'/') &&
         !name.contains(QChar(0));
}

// Owns one descriptor and closes it when the scope ends, so each early return in ReplaceFile
// leaves nothing open.
class UniqueFd {
 public:
  explicit UniqueFd(int fd) : m_fd(fd) {}
  ~UniqueFd() {
    if (m_fd >= 0) ::close(m_fd);
  }
  UniqueFd(const UniqueFd&) = delete;
  UniqueFd& operator=(const UniqueFd&) = delete;

  // Setting the field to -1 first means the destructor never closes the descriptor a second time.
  int get() const { return m_fd; }
  // Closes now, for the error close can report on some file systems; once only.
  int Close() { return m_fd < 0 ? 0 : ::close(std::exchange(m_fd, -1)); }

 private:
  int m_fd;
};

// sizeof kAlphabet counts the terminating NUL, so the bound is 62 and the NUL is never picked.
QByteArray TemporaryName() {
  static constexpr char kAlphabet[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  QByteArray name = kTemporaryFilePrefix;
  for (int i = 0; i < kRandomLength; ++i) {
    name += kAlphabet[QRandomGenerator::global()->bounded(int(sizeof kAlphabet) - 1)];
  }
  return name;
}

// write may take fewer bytes than asked, so the loop advances past each partial write. A signal
// interruption (EINTR) is retried. Any other error returns false with errno still set for the
// caller.
bool WriteAll(int fd, QByteArrayView bytes) {
  const char* data = bytes.data();
  auto left = static_cast<size_t>(bytes.size());
  while (left > 0) {
    const ssize_t written = ::write(fd, data, left);
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += written;
    left -= static_cast<size_t>(written);
  }
  return true;
}

}  // namespace

void SetReplaceStepObserver(void (*observer)(ReplaceStep step)) {
  g_replaceStepObserver = observer;
}

// The 0x7F test keeps only ASCII letters and digits, since isLetterOrNumber alone would accept
// letters from other scripts.
bool IsTemporaryFileName(QStringView name) {
  const QLatin1String prefix(kTemporaryFilePrefix);
  if (name.size() != prefix.size() + kRandomLength || !name.startsWith(prefix)) return false;
  for (const QChar c : name.mid(prefix.size())) {
    if (c.unicode() > 0x7F || !c.isLetterOrNumber()) return false;
  }
  return true;
}

std::optional<FolderHandle> FolderHandle::Open(const QString& path, vorn::Error* error) {
  // No O_NOFOLLOW here, so links along the path are followed. Only the children are held to one
  // plain level.
  const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) {
    Fail(error, u"Cannot open the folder \"%1\""_s.arg(path), errno);
    return std::nullopt;
  }
  // The trailing slash lets messages join a child name directly: "/a" becomes "/a/", and child "b"
  // reads "/a/b".
  return FolderHandle(fd, path.endsWith(u'/') ? path : path + u'/');
}

FolderHandle::FolderHandle(FolderHandle&& other) noexcept
    : m_fd(std::exchange(other.m_fd, -1)), m_path(std::move(other.m_path)) {}

FolderHandle& FolderHandle::operator=(FolderHandle&& other) noexcept {
  if (this != &other) {
    if (m_fd >= 0) ::close(m_fd);
    m_fd = std::exchange(other.m_fd, -1);
    m_path = std::move(other.m_path);
  }
  return *this;
}

FolderHandle::~FolderHandle() {
  if (m_fd >= 0) ::close(m_fd);
}

std::optional<FolderHandle> FolderHandle::OpenChild(const QString& name, vorn::Error* error,
                                                    bool* missing) const {
  // Reset first, so a caller never sees a stale true left over from an earlier call.
  if (missing) *missing = false;
  if (!IsPlainName(name)) {
    Refuse(error, u"\"%1\" is not a single folder name"_s.arg(name));
    return std::nullopt;
  }
  const int fd = ::openat(m_fd, QFile::encodeName(name).constData(),
                          O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) {
    if (missing) *missing = errno == ENOENT;
    // A link answers ELOOP (or ENOTDIR on some systems); either way it is not followed.
    Fail(error, u"Cannot open the folder \"%1\""_s.arg(m_path + name), errno);
    return std::nullopt;
  }
  return FolderHandle(fd, m_path + name + u'/');
}

bool FolderHandle::MakeChild(const QString& name, vorn::Error* error) const {
  if (!IsPlainName(name)) return Refuse(error, u"\"%1\" is not a single folder name"_s.arg(name));
  if (::mkdirat(m_fd, QFile::encodeName(name).constData(), 0777) != 0) {
    if (errno == EEXIST) return true;  // OpenChild tells whether it is a folder
    return Fail(error, u"Cannot create the folder \"%1\""_s.arg(m_path + name), errno);
  }
  // The new entry lives in this folder's data, so this folder is synced, not the child.
  if (::fsync(m_fd) != 0) return Fail(error, u"Cannot sync \"%1\""_s.arg(m_path), errno);
  return true;
}

bool FolderHandle::ReplaceFile(const QString& name, QByteArrayView bytes,
                               vorn::Error* error) const {
  if (!IsPlainName(name)) return Refuse(error, u"\"%1\" is not a single file name"_s.arg(name));
  const QString path = m_path + name;
  const QByteArray target = QFile::encodeName(name);

  struct stat old {};
  // Any failure of the stat, not only a missing name, leaves hasOld false. The file is then
  // created with mode 0666 less the umask.
  const bool hasOld = ::fstatat(m_fd, target.constData(), &old, AT_SYMLINK_NOFOLLOW) == 0;
  if (hasOld && S_ISLNK(old.st_mode)) {
    return Refuse(error, u"\"%1\" is a symbolic link; it is not replaced"_s.arg(path));
  }
  if (hasOld && S_ISDIR(old.st_mode)) return Refuse(error, u"\"%1\" is a folder"_s.arg(path));

  QByteArray temporary;
  int fd = -1;
  for (int attempt = 0; fd < 0 && attempt < kTemporaryNameAttempts; ++attempt) {
    temporary = TemporaryName();
    // O_EXCL makes a collision fail instead of opening an existing file. O_NOFOLLOW refuses a link
    // planted under that name.
    fd = ::openat(m_fd, temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                  0666);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) return Fail(error, u"Cannot create a file in \"%1\""_s.arg(m_path), errno);
  UniqueFd file(fd);
  Reached(ReplaceStep::TemporaryCreated);

  // From here every failure removes the temporary file and leaves the old file as it was.
  const auto abandon = [&](const QString& message) {
    // errno is saved before close and unlinkat can overwrite it.
    const int errorNumber = errno;
    file.Close();
    ::unlinkat(m_fd, temporary.constData(), 0);
    return Fail(error, message, errorNumber);
  };
  // Permissions are copied only from a regular file. The mask keeps the permission, setuid, setgid
  // and sticky bits and drops the type bits.
  if (hasOld && S_ISREG(old.st_mode) && ::fchmod(file.get(), old.st_mode & 07777) != 0) {
    return abandon(u"Cannot keep the permissions of \"%1\""_s.arg(path));
  }
  if (!WriteAll(file.get(), bytes)) return abandon(u"Cannot write \"%1\""_s.arg(path));
  Reached(ReplaceStep::Written);
  // The data must be on disk before the rename can be: otherwise a power cut could leave the
  // new name on an empty or partial file.
  if (::fsync(file.get()) != 0) return abandon(u"Cannot sync \"%1\""_s.arg(path));
  Reached(ReplaceStep::Synced);
  // After this Close, the descriptor field is -1, so a failure below does not close the file a
  // second time inside abandon.
  if (file.Close() != 0) return abandon(u"Cannot write \"%1\""_s.arg(path));
  Reached(ReplaceStep::Closed);
  if (::renameat(m_fd, temporary.constData(), m_fd, target.constData()) != 0) {
    return abandon(u"Cannot replace \"%1\""_s.arg(path));
  }
  // From here failures no longer use abandon: the temporary name is gone and the new file is in
  // place.
  Reached(ReplaceStep::Renamed);
  // Until the folder is synced a power cut may undo the rename: the old file would come back,
  // complete, and the game would lose a save it went on from.
  if (::fsync(m_fd) != 0) return Fail(error, u"Cannot sync \"%1\""_s.arg(m_path), errno);
  Reached(ReplaceStep::FolderSynced);
  return true;
}

bool FolderHandle::RemoveFile(const QString& name, vorn::Error* error) const {
  if (!IsPlainName(name)) return Refuse(error, u"\"%1\" is not a single file name"_s.arg(name));
  const QString path = m_path + name;
  const QByteArray target = QFile::encodeName(name);
  struct stat old {};
  if (::fstatat(m_fd, target.constData(), &old, AT_SYMLINK_NOFOLLOW) != 0) {
    // A missing file counts as success, and the folder is not synced since nothing changed.
    if (errno == ENOENT) return true;
    return Fail(error, u"Cannot delete \"%1\""_s.arg(path), errno);
  }
  if (S_ISLNK(old.st_mode)) {
    return Refuse(error, u"\"%1\" is a symbolic link; it is not deleted"_s.arg(path));
  }
  // Without AT_REMOVEDIR, unlinkat does not delete a folder, so a folder at the name ends in Fail.
  if (::unlinkat(m_fd, target.constData(), 0) != 0) {
    // The file vanished between the stat and the unlink; that still counts as success.
    if (errno == ENOENT) return true;
    return Fail(error, u"Cannot delete \"%1\""_s.arg(path), errno);
  }
  if (::fsync(m_fd) != 0) return Fail(error, u"Cannot sync \"%1\""_s.arg(m_path), errno);
  return true;
}

std::optional<std::vector<FolderHandle::Entry>> FolderHandle::Entries(vorn::Error* error) const {
  // The stream gets a descriptor of its own: closing it must not close ours.
  const int fd = ::openat(m_fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  // Once fdopendir succeeds, the stream owns fd and closedir closes it. On failure it is closed by
  // hand below.
  DIR* stream = fd < 0 ? nullptr : ::fdopendir(fd);
  if (!stream) {
    Fail(error, u"Cannot read the folder \"%1\""_s.arg(m_path), errno);
    if (fd >= 0) ::close(fd);
    return std::nullopt;
  }
  std::vector<Entry> entries;
  while (const dirent* item = ::readdir(stream)) {
    const QString name = QFile::decodeName(item->d_name);
    if (name == u"."_s || name == u".."_s) continue;
    Entry entry{name};
    struct stat info {};
    // If the stat fails, the entry is still listed, as Other with modified 0.
    if (::fstatat(m_fd, item->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0) {
      if (S_ISREG(info.st_mode)) entry.kind = Entry::Kind::File;
      if (S_ISDIR(info.st_mode)) entry.kind = Entry::Kind::Folder;
      entry.modified = info.st_mtime;
    }
    entries.push_back(std::move(entry));
  }
  ::closedir(stream);
  return entries;
}

}  // namespace os
