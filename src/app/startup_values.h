#pragma once

#include <QStringList>

#include "app/config.h"

namespace app {

/// What start-up learns from the command line and the configuration; fixed for the whole run.
struct StartupValues {
  bool cheats = false;          // "useCheats" as the first argument
  bool checkFullScreen = true;  // cleared by "noCheckFS": no automatic full screen
  Config config;
};

/// Reads the values from `arguments` (without the program name) beside `config`.
StartupValues ReadStartupValues(const QStringList& arguments, Config config);

}  // namespace app
