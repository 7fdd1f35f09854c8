#include "platform/desktop/menu_key_grab.h"

#include <QAbstractNativeEventFilter>
#include <QByteArray>
#include <QCoreApplication>
#include <cstdlib>
#include <set>
#include <utility>
#include <vector>

// X headers last: their macros clash with Qt's names.
#include <X11/keysym.h>

#include "platform/desktop/x11_connection.h"

namespace desktop {

namespace {

// The modifier bits that `keysym`'s key sets; 0 when no modifier holds it.
uint16_t ModifierOf(Display* display, KeySym keysym) {
  const KeyCode code = XKeysymToKeycode(display, keysym);
  XModifierKeymap* map = code == 0 ? nullptr : XGetModifierMapping(display);
  if (!map) return 0;
  uint16_t mask = 0;
  for (int modifier = 0; modifier < 8; ++modifier) {
    for (int i = 0; i < map->max_keypermod; ++i) {
      if (map->modifiermap[modifier * map->max_keypermod + i] == code) mask |= 1u << modifier;
    }
  }
  XFreeModifiermap(map);
  return mask;
}

// A grab matches one exact modifier state, and a lit lock light is part of that state: the key
// must be grabbed once for each way the locks can be set.
std::vector<uint16_t> LockCombinations(Display* display) {
  std::set<uint16_t> locks = {LockMask, ModifierOf(display, XK_Num_Lock),
                              ModifierOf(display, XK_Scroll_Lock)};
  locks.erase(0);
  std::set<uint16_t> combinations = {0};
  for (uint16_t lock : locks) {
    const std::set<uint16_t> before = combinations;
    for (uint16_t state : before) combinations.insert(state | lock);
  }
  return {combinations.begin(), combinations.end()};
}

// Ungrabbing affects only our own grabs, never another client's.
void Ungrab(const x11::Connection& x, uint8_t keycode, const std::vector<uint16_t>& combinations) {
  for (uint16_t modifiers : combinations) xcb_ungrab_key(x.xcb, keycode, x.root, modifiers);
  xcb_flush(x.xcb);
}

}  // namespace

// Keeps the grabbed key's traffic away from Qt. The presses themselves come on the root window,
// which Qt does not handle, and are dropped here. While the key is held, though, the server
// moves the keyboard focus to the root window as for any grab, and Qt, seeing our window lose
// the focus for longer than a tap, would deactivate it: a held Menu key would pause the game.
class MenuKeyGrab::Held : public QAbstractNativeEventFilter {
 public:
  Held(xcb_connection_t* xcb, xcb_window_t root, uint8_t keycode,
       std::vector<uint16_t> combinations)
      : m_xcb(xcb), m_root(root), m_keycode(keycode), m_combinations(std::move(combinations)) {}

  uint8_t keycode() const { return m_keycode; }
  const std::vector<uint16_t>& combinations() const { return m_combinations; }

  bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
    if (type != "xcb_generic_event_t") return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    switch (event->response_type & 0x7f) {
      case XCB_KEY_PRESS:
      case XCB_KEY_RELEASE: {
        const auto* key = reinterpret_cast<const xcb_key_press_event_t*>(event);
        return key->event == m_root && key->detail == m_keycode;
      }
      case XCB_FOCUS_OUT: {
        // Another grab's focus change (a window manager's task switcher) goes on to Qt.
        const auto* focus = reinterpret_cast<const xcb_focus_out_event_t*>(event);
        return focus->mode == XCB_NOTIFY_MODE_GRAB && KeyDown();
      }
      default:
        return false;
    }
  }

 private:
  bool KeyDown() const {
    xcb_query_keymap_reply_t* keymap =
        xcb_query_keymap_reply(m_xcb, xcb_query_keymap(m_xcb), nullptr);
    if (!keymap) return false;
    const bool down = (keymap->keys[m_keycode / 8] & (1u << (m_keycode % 8))) != 0;
    std::free(keymap);
    return down;
  }

  xcb_connection_t* m_xcb;
  xcb_window_t m_root;
  uint8_t m_keycode;
  std::vector<uint16_t> m_combinations;  // each modifier state grabbed
};

MenuKeyGrab::MenuKeyGrab() = default;

MenuKeyGrab::~MenuKeyGrab() { Release(); }

bool MenuKeyGrab::Grab() {
  if (Active()) return true;
  const std::optional<x11::Connection> x = x11::AppConnection();
  if (!x || !QCoreApplication::instance()) return false;
  const KeyCode keycode = XKeysymToKeycode(x->display, XK_Menu);
  if (keycode == 0) return false;
  const std::vector<uint16_t> combinations = LockCombinations(x->display);

  // Checked requests: a refusal (another client's grab) comes back here, not to Qt's handler.
  std::vector<xcb_void_cookie_t> cookies;
  for (uint16_t modifiers : combinations) {
    cookies.push_back(xcb_grab_key_checked(x->xcb, 0, x->root, modifiers, keycode,
                                           XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
  }
  bool all = true;
  for (xcb_void_cookie_t cookie : cookies) {
    if (xcb_generic_error_t* error = xcb_request_check(x->xcb, cookie)) {
      all = false;
      std::free(error);
    }
  }
  if (!all) {
    // Half a grab would swallow the key only with some lock lights: give back what we got.
    Ungrab(*x, keycode, combinations);
    return false;
  }
  m_held = std::make_unique<Held>(x->xcb, x->root, keycode, combinations);
  QCoreApplication::instance()->installNativeEventFilter(m_held.get());
  return true;
}

void MenuKeyGrab::Release() {
  if (!Active()) return;
  // Without a connection the grab ended with it.
  if (const std::optional<x11::Connection> x = x11::AppConnection())
    Ungrab(*x, m_held->keycode(), m_held->combinations());
  m_held.reset();  // leaves the event dispatcher on its own
}

bool MenuKeyGrab::Active() const { return m_held != nullptr; }

}  // namespace desktop
