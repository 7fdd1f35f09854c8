#include "app/config.h"

#include <QDir>

#include "app/config_file.h"

namespace app {

Config ReadConfig(const ConfigFile& file) {
  Config config;
  config.saveDir = file.Value(u"SaveDir");
  config.sharedDir = file.Value(u"sharedDir") == u"1";
  config.title = file.Value(u"title");
  config.flashWarning = file.Value(u"FlashWarning");
  // The link may be written as a Windows network path; browsers want forward slashes.
  config.flashLink = file.Value(u"FlashLink").replace(u'\\', u'/');
  return config;
}

Config LoadConfig(const QString& executableFolder) {
  return ReadConfig(ConfigFile::Load(QDir(executableFolder).filePath("CONFIG/application.ini")));
}

}  // namespace app
