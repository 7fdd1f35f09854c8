#include <QGuiApplication>
#include <cstdlib>
#include <cstring>

// The own header after Qt: it brings the X headers, whose macros clash with Qt's names.
#include "platform/desktop/x11_connection.h"

namespace desktop::x11 {

std::optional<Connection> AppConnection() {
  if (!qGuiApp || QGuiApplication::platformName() != QLatin1String("xcb")) return std::nullopt;
  auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  if (!x11 || !x11->display() || !x11->connection()) return std::nullopt;
  Display* display = x11->display();
  return Connection{display, x11->connection(),
                    static_cast<xcb_window_t>(DefaultRootWindow(display))};
}

xcb_atom_t Atom(xcb_connection_t* xcb, const char* name) {
  xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
      xcb, xcb_intern_atom(xcb, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
  if (!reply) return 0;
  const xcb_atom_t atom = reply->atom;
  std::free(reply);
  return atom;
}

}  // namespace desktop::x11
