#pragma once

namespace desktop {

/// Does what the desktop counts as the user's input, so its idle timers (screen saver, display
/// power-down) start over: resets the X server's saver timer and taps the left Control key
/// through XTest. Does nothing off the xcb platform. GUI thread only.
void SimulateUserActivity();

}  // namespace desktop
