/*
 * XClient drives one Xlib connection for tests. It maps and focuses a window of its own, fakes key
 * taps through XTest, locks Caps and Num, grabs keys on the root, sends client messages, reads
 * EWMH properties and controls the screen saver. Every method except the destructor expects the
 * display to have opened. PressesReceived reads KeyPress events on the window, so
 * OpenFocusedWindow must come first. The first SetSaverTimeout saves the server's saver settings,
 * and the destructor puts them back.
 */
#include "x_client.h"

#include "wait.h"

// Last: their macros would rename what Qt's headers declare.
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/scrnsaver.h>

namespace test {
namespace {

// Counts X errors while GrabKey has CountError installed, and GrabKey resets it to 0.
int g_errors = 0;

int CountError(Display*, XErrorEvent*) {
  ++g_errors;
  // Handling the error here, instead of in Xlib's default handler, keeps a refused request from
  // ending the process.
  return 0;
}

unsigned Modifiers(unsigned locks) {
  // Caps Lock maps to LockMask and Num Lock to Mod2Mask, so both together give LockMask |
  // Mod2Mask.
  return ((locks & XClient::kCapsLock) ? LockMask : 0u) |
         ((locks & XClient::kNumLock) ? Mod2Mask : 0u);
}

}  // namespace

XClient::XClient(const char* display) : m_display(XOpenDisplay(display)) {}

XClient::~XClient() {
  if (!m_display) return;
  if (m_saverChanged) {
    XSetScreenSaver(m_display, m_savedTimeout, m_savedInterval, m_savedBlanking, m_savedExposures);
    // The reset restarts the idle timer under the restored settings.
    XForceScreenSaver(m_display, ScreenSaverReset);
  }
  XCloseDisplay(m_display);
}

XClient::WindowId XClient::Root() const { return DefaultRootWindow(m_display); }

XClient::KeyCode XClient::KeyFor(const char* keysym) const {
  return XKeysymToKeycode(m_display, XStringToKeysym(keysym));
}

bool XClient::OpenFocusedWindow() {
  m_window = XCreateSimpleWindow(m_display, Root(), 50, 50, 200, 200, 0, 0, 0);
  // KeyPressMask feeds PressesReceived, and StructureNotifyMask brings the MapNotify awaited
  // below.
  XSelectInput(m_display, m_window, KeyPressMask | StructureNotifyMask);
  XMapWindow(m_display, m_window);
  XEvent event;
  // The window manager of a fresh display maps it; on a busy machine that took over 5 s.
  if (!WaitUntil([&] { return XCheckTypedWindowEvent(m_display, m_window, MapNotify, &event); },
                 30000)) {
    return false;
  }
  // Focus is set again on each try and read back, since the window manager may move it away until
  // the window is settled.
  return WaitUntil(
      [&] {
        XSetInputFocus(m_display, m_window, RevertToParent, CurrentTime);
        Window focus = 0;
        int revert = 0;
        XGetInputFocus(m_display, &focus, &revert);
        return focus == m_window;
      },
      30000);
}

void XClient::Tap(KeyCode key, int holdMs) {
  XTestFakeKeyEvent(m_display, key, True, CurrentTime);
  XSync(m_display, False);
  // XSync before the wait makes the press reach the server before the hold starts.
  if (holdMs > 0) Wait(holdMs);
  XTestFakeKeyEvent(m_display, key, False, CurrentTime);
  XSync(m_display, False);
}

void XClient::SetLocks(unsigned locks) {
  // Only the Lock and Mod2 bits change, and any other locked modifier is left as it is.
  XkbLockModifiers(m_display, XkbUseCoreKbd, LockMask | Mod2Mask, Modifiers(locks));
  XSync(m_display, False);
}

int XClient::PressesReceived(KeyCode key) {
  // The marker is tapped after the keys under test. Events arrive in order, so seeing its press
  // means every earlier press is already queued. If key is the marker's own keycode, the marker
  // counts too. The result is -1 when the marker is not seen within 5 s.
  const KeyCode marker = KeyFor("a");
  Tap(marker);
  int presses = 0;
  bool marked = false;
  WaitUntil(
      [&] {
        XEvent event;
        // Reading stops at the marker, so later events stay queued.
        while (!marked && XCheckTypedWindowEvent(m_display, m_window, KeyPress, &event)) {
          if (event.xkey.keycode == marker) marked = true;
          if (event.xkey.keycode == key) ++presses;
        }
        return marked;
      },
      5000);
  return marked ? presses : -1;
}

bool XClient::GrabKey(KeyCode key, unsigned locks) {
  g_errors = 0;
  const XErrorHandler previous = XSetErrorHandler(&CountError);
  XGrabKey(m_display, key, Modifiers(locks), Root(), False, GrabModeAsync, GrabModeAsync);
  // The sync runs before the old handler comes back, so an error from the grab, such as another
  // client holding it, reaches CountError.
  XSync(m_display, False);
  XSetErrorHandler(previous);
  return g_errors == 0;
}

void XClient::SendMarker(WindowId window) {
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = MarkerAtom();
  event.xclient.format = 32;
  // No event mask: the message goes to the client that made the window.
  XSendEvent(m_display, window, False, NoEventMask, &event);
  XSync(m_display, False);
}

void XClient::RequestClose(WindowId window) {
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(m_display, "_NET_CLOSE_WINDOW", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = CurrentTime;
  event.xclient.data.l[1] = 2;  // from a pager: a user's own request
  // It is sent to the root with the redirect masks so that the window manager receives it as a
  // request.
  XSendEvent(m_display, Root(), False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
  XSync(m_display, False);
}

unsigned long XClient::MarkerAtom() const { return XInternAtom(m_display, kMarkerType, False); }

std::vector<unsigned long> XClient::Property(WindowId window, const char* name) {
  Atom type = 0;
  int format = 0;
  unsigned long count = 0;
  unsigned long after = 0;
  unsigned char* data = nullptr;
  std::vector<unsigned long> items;
  if (XGetWindowProperty(m_display, window, XInternAtom(m_display, name, False), 0, 4096, False,
                         AnyPropertyType, &type, &format, &count, &after, &data) == Success &&
      data && format == 32) {
    const auto* values = reinterpret_cast<const unsigned long*>(data);
    items.assign(values, values + count);
  }
  if (data) XFree(data);
  return items;
}

bool XClient::HasState(WindowId window, const char* state) {
  const Atom atom = XInternAtom(m_display, state, False);
  for (unsigned long item : Property(window, "_NET_WM_STATE")) {
    if (item == atom) return true;
  }
  return false;
}

int XClient::StackingIndex(WindowId window) {
  const std::vector<unsigned long> order = Property(Root(), "_NET_CLIENT_LIST_STACKING");
  for (size_t i = 0; i < order.size(); ++i) {
    if (order[i] == window) return static_cast<int>(i);
  }
  // The position counts from the bottom of the stacking list, and -1 means the window is not
  // listed.
  return -1;
}

void XClient::SetSaverTimeout(int seconds) {
  // Only the first call saves, so later calls do not overwrite the original settings with a test's
  // own values.
  if (!m_saverChanged) {
    XGetScreenSaver(m_display, &m_savedTimeout, &m_savedInterval, &m_savedBlanking,
                    &m_savedExposures);
    m_saverChanged = true;
  }
  // The cycle interval becomes 0, while blanking and exposures keep the values saved at the first
  // call.
  XSetScreenSaver(m_display, seconds, 0, m_savedBlanking, m_savedExposures);
  XForceScreenSaver(m_display, ScreenSaverReset);
  XSync(m_display, False);
}

bool XClient::SaverOn() {
  XScreenSaverInfo info{};
  XScreenSaverQueryInfo(m_display, Root(), &info);
  return info.state == ScreenSaverOn;
}

unsigned long XClient::IdleMs() {
  XScreenSaverInfo info{};
  XScreenSaverQueryInfo(m_display, Root(), &info);
  // Milliseconds since the last input, as the extension reports them.
  return info.idle;
}

}  // namespace test
