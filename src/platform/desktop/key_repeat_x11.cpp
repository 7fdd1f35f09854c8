#include "platform/desktop/key_repeat.h"

#include "common/log.h"

// X headers last: their macros clash with Qt's names.
#include <X11/XKBlib.h>

#include "platform/desktop/x11_connection.h"

namespace desktop {
namespace {
constexpr vorn::LogChannel kLog{"desktop"};
}  // namespace

void SendKeyRepeatsAsPresses() {
  const auto x11 = x11::AppConnection();
  if (!x11) return;
  // The setting belongs to our client connection, the one Qt reads its key events from.
  Bool supported = False;
  XkbSetDetectableAutoRepeat(x11->display, True, &supported);
  if (!supported) kLog.Warning("the X server sends key repeats as releases and presses");
}

}  // namespace desktop
