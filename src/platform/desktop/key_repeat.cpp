#include "platform/desktop/key_repeat.h"

#include <cstdio>

// X headers last: their macros clash with Qt's names.
#include <X11/XKBlib.h>

#include "platform/desktop/x11_connection.h"

namespace desktop {

void SendKeyRepeatsAsPresses() {
  const auto x11 = x11::AppConnection();
  if (!x11) return;
  // The setting belongs to our client connection, the one Qt reads its key events from.
  Bool supported = False;
  XkbSetDetectableAutoRepeat(x11->display, True, &supported);
  if (!supported)
    std::fprintf(stderr, "vorn: the X server sends key repeats as releases and presses\n");
}

}  // namespace desktop
