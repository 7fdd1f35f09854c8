#include "app/startup_values.h"

#include "app/config_file.h"

namespace app {

StartupValues ReadStartupValues(const QStringList& arguments, const ConfigFile& config) {
  StartupValues values;
  // Whole, case-sensitive words at fixed places, so a stray argument never turns cheats on.
  const QString first = arguments.value(0);
  const QString second = arguments.value(1);
  if (first == u"useCheats") values.cheats = true;
  if (first == u"noCheckFS" || second == u"noCheckFS") values.checkFullScreen = false;

  const QString saveDir = config.Value(u"SaveDir");
  if (!saveDir.isEmpty()) values.gameFolderName = saveDir;
  values.sharedFolder = config.Value(u"sharedDir") == u"1";
  return values;
}

}  // namespace app
