#include "app/startup_values.h"

#include <utility>

namespace app {

StartupValues ReadStartupValues(const QStringList& arguments, Config config) {
  StartupValues values;
  // Whole, case-sensitive words at fixed places, so a stray argument never turns cheats on.
  const QString first = arguments.value(0);
  const QString second = arguments.value(1);
  if (first == u"useCheats") values.cheats = true;
  if (first == u"noCheckFS" || second == u"noCheckFS") values.checkFullScreen = false;
  values.config = std::move(config);
  return values;
}

}  // namespace app
