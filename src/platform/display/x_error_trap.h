#pragma once

// Include after Qt: Xlib's macros clash with Qt's names.
#include <X11/Xlib.h>

namespace display::xrandr {

/// Counts X errors instead of letting the process-wide handler see them, for as long as it
/// lives; the earlier handler comes back at the end. GUI thread only, never in a signal
/// handler (setting the handler takes Xlib's global lock).
class XErrorTrap {
 public:
  XErrorTrap();
  ~XErrorTrap();
  XErrorTrap(const XErrorTrap&) = delete;
  XErrorTrap& operator=(const XErrorTrap&) = delete;

  /// Whether an error came since the last call, once the server answered every request that
  /// `display` sent so far.
  bool Failed(Display* display);

 private:
  static int Record(Display* display, XErrorEvent* error);
  static inline int s_errors = 0;
  XErrorHandler m_previous = nullptr;
};

}  // namespace display::xrandr
