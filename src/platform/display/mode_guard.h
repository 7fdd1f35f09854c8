#pragma once

#include <cstdint>

#include "platform/display/crtc_setting.h"

// Keeps what a display surface switched, so that the earlier mode comes back however the
// process ends: by Finalize, by RestoreDisplayModes (the _exit path), through the exit hook,
// or by a terminating signal.
namespace display::xrandr {

/// What to put back: one CRTC's earlier setting and the screen size around it.
struct RestorePlan {
  Window root = 0;
  Time configTimestamp = 0;
  CrtcSetting earlier;
  ScreenSize earlierScreen;
  ScreenSize switchedScreen;
};

/// Holds the guard's connection for the calling thread. A signal that arrives meanwhile and
/// would restore the modes waits until the hold ends, then restores and takes its course.
class ConnectionHold {
 public:
  ConnectionHold();
  ~ConnectionHold();
  ConnectionHold(const ConnectionHold&) = delete;
  ConnectionHold& operator=(const ConnectionHold&) = delete;
};

/// The process's own connection for mode changes, opened to the display `name` on first use
/// and kept open until the process ends, so that a signal handler can still use it; nullptr
/// when it cannot be opened. Only inside a ConnectionHold.
Display* GuardConnection(const char* name);

/// Remembers `plan` until it is restored, and from then on restores it on the way out (signal
/// handlers and the exit hook are installed here). Returns the plan's id, or 0 when another
/// plan is still remembered. Only inside a ConnectionHold, after GuardConnection succeeded.
std::uint64_t Remember(const RestorePlan& plan);

/// Restores the remembered plan when its id is `id` (any plan for 0), and forgets it. Only
/// inside a ConnectionHold.
void RestoreHeld(std::uint64_t id);

}  // namespace display::xrandr
