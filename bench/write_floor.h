#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <QByteArray>

// The floor under every durable save: the same bytes replaced with plain C calls and nothing
// else, no name checks, no encoding, no folder handles. A save that costs about this is as
// cheap as the disk allows.
namespace bench {

/// Writes all of `bytes` to `fd`; false on the first failed write.
inline bool WriteAll(int fd, const QByteArray& bytes) {
  const char* data = bytes.constData();
  size_t left = static_cast<size_t>(bytes.size());
  while (left > 0) {
    const ssize_t written = ::write(fd, data, left);
    if (written <= 0) return false;
    data += written;
    left -= static_cast<size_t>(written);
  }
  return true;
}

/// Replaces `target` by way of `temporary` (both in the folder open as `folderFd`): open,
/// write, fsync, close, rename; with `syncFolder` also fsync of the folder, which makes the
/// rename itself survive a power cut, as a save's replacement does.
struct WriteFloor {
  QByteArray temporary;
  QByteArray target;
  int folderFd = -1;

  bool Replace(const QByteArray& bytes, bool syncFolder) const {
    const int fd = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) return false;
    const bool written = WriteAll(fd, bytes) && ::fsync(fd) == 0;
    if (::close(fd) != 0 || !written) return false;
    if (::rename(temporary.constData(), target.constData()) != 0) return false;
    return !syncFolder || ::fsync(folderFd) == 0;
  }
};

}  // namespace bench
