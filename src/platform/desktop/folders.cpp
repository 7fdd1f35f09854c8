#include "platform/desktop/folders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace desktop {
namespace {

using namespace Qt::Literals::StringLiterals;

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

// The system this replaces always had its application-data folder; a fresh account here may
// not have its data home yet, and the save folder is only ever created one level below it.
void EnsureFolder(const QString& path) {
  if (QFileInfo(path).isDir()) return;
  QDir().mkpath(QFileInfo(path).path());
  QDir().mkdir(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

}  // namespace

QString PerUserDataFolder() {
  QString folder = AbsoluteFolderFromEnvironment("XDG_DATA_HOME");
  if (folder.isEmpty()) {
    const QString home = AbsoluteFolderFromEnvironment("HOME");
    if (home.isEmpty()) return {};
    folder = home + u"/.local/share"_s;
  }
  folder = QDir::cleanPath(folder);
  EnsureFolder(folder);
  return WithoutTrailingSlash(folder);
}

QString SharedDataFolder() {
  const QString folder = AbsoluteFolderFromEnvironment("VORN_SHARED_DATA_DIR");
  return WithoutTrailingSlash(folder.isEmpty() ? u"/var/games"_s : folder);
}

}  // namespace desktop
