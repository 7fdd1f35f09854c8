#pragma once

#include <QStringList>
#include <memory>

#include "app/startup_values.h"
#include "flashhost/tflashocxcodeprovider.h"
#include "flashhost/tflashplayercontrol.h"

namespace app {

/// What start-up leaves for the rest of the run.
struct StartupOutcome {
  /// The start-up values the main window reads.
  StartupValues values;
  /// The player control start-up creates; kept until the process ends.
  std::unique_ptr<flashhost::TFlashPlayerControl> playerControl;
  /// False when the Flash check failed: the warning has been shown and the process should
  /// end with exit code 0 without creating the main window.
  bool flashUsable = false;
};

/// Runs once, after the QApplication and the Flash hosting component's start-up and before any
/// window: reads `arguments` (without the program name) and the configuration beside the
/// executable, creates the player control (on the component's `contentManager`, with a Flash
/// object of its `codeProvider` when there is one) and runs the Flash check. When the check
/// fails, says why on stderr, shows the Flash warning modally and opens the configured download
/// link when the user chose Ok.
StartupOutcome RunStartup(const QStringList& arguments, flashhost::TContentManager& contentManager,
                          flashhost::TFlashOCXCodeProvider* codeProvider);

}  // namespace app
