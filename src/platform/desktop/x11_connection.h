#pragma once

#include <optional>

// Include after Qt: Xlib's macros clash with Qt's names.
#include <X11/Xlib.h>
#include <xcb/xcb.h>

namespace desktop::x11 {

/// Qt's own connection to the X server, which lives as long as the application: requests on it
/// (a grab, a suspended screen saver) last until the application ends.
struct Connection {
  Display* display = nullptr;
  xcb_connection_t* xcb = nullptr;
  xcb_window_t root = 0;
};

/// The application's X connection, or nothing when there is no application or it does not run
/// on the xcb platform (offscreen and Wayland may hold an X connection too, but show nothing
/// on it).
std::optional<Connection> AppConnection();

/// The atom called `name`, interned on `xcb`; 0 when the server gave none.
xcb_atom_t Atom(xcb_connection_t* xcb, const char* name);

}  // namespace desktop::x11
