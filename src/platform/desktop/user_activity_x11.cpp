#include "platform/desktop/user_activity.h"

// X headers last: their macros clash with Qt's names.
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include "platform/desktop/x11_connection.h"

namespace desktop {

void SimulateUserActivity() {
  const std::optional<x11::Connection> x = x11::AppConnection();
  if (!x) return;
  XResetScreenSaver(x->display);
  // Desktop services watch the server's idle time, which only input resets: a key tap. Control
  // alone types nothing into whatever window has the focus.
  int eventBase = 0;
  int errorBase = 0;
  int major = 0;
  int minor = 0;
  const KeyCode control = XKeysymToKeycode(x->display, XK_Control_L);
  if (control != 0 && XTestQueryExtension(x->display, &eventBase, &errorBase, &major, &minor)) {
    XTestFakeKeyEvent(x->display, control, True, CurrentTime);
    XTestFakeKeyEvent(x->display, control, False, CurrentTime);
  }
  XFlush(x->display);
}

}  // namespace desktop
