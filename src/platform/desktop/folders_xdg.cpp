#include "platform/desktop/folders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "platform/os/user_database.h"

namespace desktop {
namespace {

using namespace Qt::Literals::StringLiterals;

// The root folder reads as none: nothing of ours belongs at the top of the file system.
QString WithoutTrailingSlash(const QString& path) {
  const QString clean = QDir::cleanPath(path);
  return clean == u"/"_s ? QString() : clean;
}

// A relative value is ignored, as the XDG rules require: it would depend on the working folder.
QString AbsoluteFolderFromEnvironment(const char* name) {
  const QString value = qEnvironmentVariable(name);
  if (value.isEmpty() || !QDir::isAbsolutePath(value)) return {};
  return QDir::cleanPath(value);
}

// The home folder the system has on record for the user running us; a session started without
// HOME (a service, `env -i`) still has one there.
QString HomeFromUserDatabase() {
  const QString home = os::RecordedHomeFolder();
  return QDir::isAbsolutePath(home) ? QDir::cleanPath(home) : QString();
}

// The system this replaces always had its application-data folder; a fresh account here may
// not have its data home yet, and the save folder is only ever created one level below it.
void EnsureFolder(const QString& path) {
  if (QFileInfo(path).isDir()) return;
  QDir().mkpath(QFileInfo(path).path());
  QDir().mkdir(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

QString Unknown(vorn::Error* error, const QString& why) {
  vorn::Error::Set(error, why);
  return {};
}

}  // namespace

QString PerUserDataFolder(vorn::Error* error) {
  QString folder = AbsoluteFolderFromEnvironment("XDG_DATA_HOME");
  if (folder.isEmpty()) {
    QString home = AbsoluteFolderFromEnvironment("HOME");
    if (home.isEmpty()) home = HomeFromUserDatabase();
    if (WithoutTrailingSlash(home).isEmpty()) {
      return Unknown(error,
                     u"There is no folder for the game's saves: neither XDG_DATA_HOME nor "
                     u"HOME names one, and the user database has no home folder for "
                     u"this user."_s);
    }
    folder = home + u"/.local/share"_s;
  }
  folder = WithoutTrailingSlash(folder);
  if (folder.isEmpty()) {
    return Unknown(error,
                   u"There is no folder for the game's saves: XDG_DATA_HOME names the "
                   u"root folder."_s);
  }
  EnsureFolder(folder);
  return folder;
}

QString SharedDataFolder(vorn::Error* error) {
  if (!qEnvironmentVariableIsSet("VORN_SHARED_DATA_DIR")) return u"/var/games"_s;
  const QString folder =
      WithoutTrailingSlash(AbsoluteFolderFromEnvironment("VORN_SHARED_DATA_DIR"));
  if (folder.isEmpty()) {
    return Unknown(error,
                   u"There is no shared folder for the game's saves: "
                   u"VORN_SHARED_DATA_DIR is set, but not to an absolute folder below "
                   u"the root."_s);
  }
  return folder;
}

}  // namespace desktop
