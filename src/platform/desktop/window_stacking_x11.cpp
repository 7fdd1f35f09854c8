#include "platform/desktop/window_stacking.h"

#include <QGuiApplication>
#include <QWidget>
#include <QWindow>
#include <array>
#include <cstdlib>

// X headers last: their macros clash with Qt's names.
#include "platform/desktop/x11_connection.h"

namespace desktop {

namespace {

// EWMH values.
constexpr uint32_t kStateRemove = 0;
constexpr uint32_t kStateAdd = 1;
constexpr uint32_t kFromApplication = 1;
// A pager's request, which window managers carry out without focus-stealing checks.
constexpr uint32_t kFromPager = 2;
constexpr uint32_t kBelow = 1;  // the X stack mode

struct Target {
  x11::Connection x;
  xcb_window_t window = 0;  // the client window, as EWMH names windows
};

std::optional<Target> TargetOf(QWidget* widget) {
  if (!widget) return std::nullopt;
  QWidget* top = widget->window();
  // winId() would create a native window where none is yet.
  if (!top->testAttribute(Qt::WA_WState_Created) || top->internalWinId() == 0) return std::nullopt;
  const std::optional<x11::Connection> x = x11::AppConnection();
  if (!x) return std::nullopt;
  return Target{*x, static_cast<xcb_window_t>(top->internalWinId())};
}

// The 32-bit items of the root window's property `name` of type `type`; none when it is unset.
std::optional<std::vector<uint32_t>> RootProperty(const x11::Connection& x, const char* name,
                                                  xcb_atom_t type) {
  const xcb_atom_t property = x11::Atom(x.xcb, name);
  if (property == 0) return std::nullopt;
  xcb_get_property_reply_t* reply = xcb_get_property_reply(
      x.xcb, xcb_get_property(x.xcb, 0, x.root, property, type, 0, 4096), nullptr);
  if (!reply) return std::nullopt;
  std::optional<std::vector<uint32_t>> items;
  if (reply->type == type && reply->format == 32) {
    const auto* values = static_cast<const uint32_t*>(xcb_get_property_value(reply));
    items.emplace(values, values + xcb_get_property_value_length(reply) / 4);
  }
  std::free(reply);
  return items;
}

bool WmSupports(const x11::Connection& x, const char* name) {
  const xcb_atom_t atom = x11::Atom(x.xcb, name);
  const auto supported = RootProperty(x, "_NET_SUPPORTED", XCB_ATOM_ATOM);
  if (atom == 0 || !supported) return false;
  for (uint32_t item : *supported) {
    if (item == atom) return true;
  }
  return false;
}

// An EWMH request about the target window, which goes to the window manager through the root.
void SendToWm(const Target& target, const char* type, const std::array<uint32_t, 5>& data) {
  xcb_client_message_event_t event{};
  event.response_type = XCB_CLIENT_MESSAGE;
  event.format = 32;
  event.window = target.window;
  event.type = x11::Atom(target.x.xcb, type);
  for (size_t i = 0; i < data.size(); ++i) event.data.data32[i] = data[i];
  xcb_send_event(target.x.xcb, 0, target.x.root,
                 XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                 reinterpret_cast<const char*>(&event));
  xcb_flush(target.x.xcb);
}

}  // namespace

void SetDecorated(QWidget* widget, bool decorated) {
  const auto target = TargetOf(widget);
  if (!target) return;
  // The Motif hints window managers read: the functions field is left alone, the decorations
  // are all (title, border, menu, minimise) or none. No maximise: the window has a fixed size.
  constexpr uint32_t kDecorationsField = 2;
  constexpr uint32_t kBorderTitleMenuMinimise = 2 | 8 | 16 | 32;
  const std::array<uint32_t, 5> hints = {kDecorationsField, 0,
                                         decorated ? kBorderTitleMenuMinimise : 0, 0, 0};
  const xcb_atom_t atom = x11::Atom(target->x.xcb, "_MOTIF_WM_HINTS");
  if (atom == 0) return;
  xcb_change_property(target->x.xcb, XCB_PROP_MODE_REPLACE, target->window, atom, atom, 32,
                      hints.size(), hints.data());
  xcb_flush(target->x.xcb);
}

void SetAboveOthers(QWidget* window, bool above) {
  const std::optional<Target> target = TargetOf(window);
  if (!target) return;
  SendToWm(*target, "_NET_WM_STATE",
           {above ? kStateAdd : kStateRemove, x11::Atom(target->x.xcb, "_NET_WM_STATE_ABOVE"), 0,
            kFromApplication, 0});
}

void LowerToBottom(QWidget* window) {
  const std::optional<Target> target = TargetOf(window);
  if (!target) return;
  if (WmSupports(target->x, "_NET_RESTACK_WINDOW")) {
    // No sibling: the bottom of the window's layer.
    SendToWm(*target, "_NET_RESTACK_WINDOW", {kFromPager, 0, kBelow, 0, 0});
    return;
  }
  // A window manager without it gets the request as a ConfigureRequest; without a window
  // manager the window goes down itself.
  const uint32_t mode = XCB_STACK_MODE_BELOW;
  xcb_configure_window(target->x.xcb, target->window, XCB_CONFIG_WINDOW_STACK_MODE, &mode);
  xcb_flush(target->x.xcb);
}

bool IsForeground(QWidget* window) {
  const std::optional<Target> target = TargetOf(window);
  if (!target) return false;
  if (WmSupports(target->x, "_NET_ACTIVE_WINDOW")) {
    const auto active = RootProperty(target->x, "_NET_ACTIVE_WINDOW", XCB_ATOM_WINDOW);
    if (active) return !active->empty() && active->front() == target->window;
  }
  const QWindow* focus = QGuiApplication::focusWindow();
  return focus && focus == window->window()->windowHandle();
}

void BringToFront(QWidget* window) {
  const std::optional<Target> target = TargetOf(window);
  if (!target) return;
  if (WmSupports(target->x, "_NET_ACTIVE_WINDOW")) {
    SendToWm(*target, "_NET_ACTIVE_WINDOW", {kFromPager, XCB_CURRENT_TIME, 0, 0, 0});
  }
  QWidget* top = window->window();
  top->raise();
  top->activateWindow();
}

}  // namespace desktop
