// Kept apart from the tests: Xlib's macros clash with Qt's and GoogleTest's names.
#include <X11/Xlib.h>
#include <X11/extensions/scrnsaver.h>

bool ServerSaverActive() {
  Display* display = XOpenDisplay(nullptr);
  if (!display) return false;
  XScreenSaverInfo* info = XScreenSaverAllocInfo();
  XScreenSaverQueryInfo(display, DefaultRootWindow(display), info);
  const bool on = info->state == ScreenSaverOn;
  XFree(info);
  XCloseDisplay(display);
  return on;
}

void SetServerSaverTimeout(int seconds) {
  Display* display = XOpenDisplay(nullptr);
  if (!display) return;
  XSetScreenSaver(display, seconds, 0, DefaultBlanking, DefaultExposures);
  XForceScreenSaver(display, ScreenSaverReset);
  XCloseDisplay(display);
}
