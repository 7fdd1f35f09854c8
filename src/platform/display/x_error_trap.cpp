/*
 * Swaps in a counting error handler for the trap's lifetime; every trap shares one count.
 */
#include "platform/display/x_error_trap.h"

namespace display::xrandr {

XErrorTrap::XErrorTrap() {
  s_errors = 0;
  m_previous = XSetErrorHandler(&XErrorTrap::Record);
}

XErrorTrap::~XErrorTrap() { XSetErrorHandler(m_previous); }

bool XErrorTrap::Failed(Display* display) {
  // Syncing first makes errors of requests still in flight count.
  XSync(display, False);
  const bool failed = s_errors > 0;
  s_errors = 0;
  return failed;
}

int XErrorTrap::Record(Display*, XErrorEvent*) {
  ++s_errors;
  return 0;
}

}  // namespace display::xrandr
