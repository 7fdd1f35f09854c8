/*
 * Reads the real user's home folder from the password database through the reentrant lookup,
 * ignoring the environment.
 */
#include "platform/os/user_database.h"

#include <pwd.h>
#include <unistd.h>

#include <QFile>
#include <vector>

namespace os {

QString RecordedHomeFolder() {
  const long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
  // sysconf gives -1 when the system sets no limit; 16384 bytes is used then.
  std::vector<char> buffer(size > 0 ? static_cast<size_t>(size) : 16384);
  passwd entry{};
  passwd* found = nullptr;
  if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found ||
      !found->pw_dir) {
    return {};
  }
  return QFile::decodeName(found->pw_dir);
}

}  // namespace os
