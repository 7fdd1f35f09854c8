#pragma once

#include <vector>

struct _XDisplay;

namespace test {

/// A client of its own on the test's X display, as another program of the desktop would be:
/// for end-to-end tests of what a program does to the desktop. Xlib stays inside x_client.cpp,
/// as its macros clash with Qt's and GoogleTest's names.
class XClient {
 public:
  using WindowId = unsigned long;  // as QWidget::internalWinId() gives it
  using KeyCode = unsigned char;
  /// The lock modifiers, as bits.
  enum Locks : unsigned { kNoLocks = 0, kCapsLock = 1, kNumLock = 2 };
  /// The type of SendMarker's message.
  static constexpr char kMarkerType[] = "VORN_TEST_MARKER";

  /// Connects to `display`, or to $DISPLAY when none is given.
  explicit XClient(const char* display = nullptr);
  /// Gives the server back the screen-saver settings SetSaverTimeout found.
  ~XClient();
  XClient(const XClient&) = delete;
  XClient& operator=(const XClient&) = delete;

  bool Connected() const { return m_display != nullptr; }
  WindowId Root() const;
  /// The key that gives `keysym` ("Menu", "a"), or 0.
  KeyCode KeyFor(const char* keysym) const;

  /// Opens a window of this client and gives it the keyboard focus.
  bool OpenFocusedWindow();
  /// Taps `key` with XTest, holding it down for `holdMs`.
  void Tap(KeyCode key, int holdMs = 0);
  /// Sets the lock modifiers to `locks` (Locks bits) without pressing keys.
  void SetLocks(unsigned locks);
  /// The presses of `key` that reached this client's window since the last call, counted once
  /// the press of a marker key ("a", tapped here) has come after them: key events come in the
  /// order they were made. -1 when the marker did not come (the window lost the focus).
  int PressesReceived(KeyCode key);
  /// Grabs `key` on the root window with exactly the lock modifiers `locks`; whether the
  /// server agreed.
  bool GrabKey(KeyCode key, unsigned locks);
  /// Sends the client that made `window` a client message of type kMarkerType (MarkerAtom()).
  /// The server delivers it after every event it sent that client before, so once the client
  /// has it, it has all of them.
  void SendMarker(WindowId window);
  unsigned long MarkerAtom() const;

  /// Asks the window manager to close `window` as its close button does (the request a
  /// taskbar sends); it asks the window's program in turn. Needs neither the focus nor the
  /// window manager's key bindings, unlike Alt+F4.
  void RequestClose(WindowId window);

  /// The 32-bit items of `window`'s property `name`.
  std::vector<unsigned long> Property(WindowId window, const char* name);
  /// Whether the window manager has given `window` the _NET_WM_STATE `state`.
  bool HasState(WindowId window, const char* state);
  /// Where `window` is in the window manager's stacking order, bottom first; -1 when absent.
  int StackingIndex(WindowId window);

  /// Makes the server's own screen saver come on after `seconds` without input, counted from
  /// now (0: never).
  void SetSaverTimeout(int seconds);
  /// Whether the server's screen saver is on.
  bool SaverOn();
  /// Milliseconds since the server last saw input (or a reset of its saver).
  unsigned long IdleMs();

 private:
  _XDisplay* m_display;
  WindowId m_window = 0;
  bool m_saverChanged = false;
  int m_savedTimeout = 0;
  int m_savedInterval = 0;
  int m_savedBlanking = 0;
  int m_savedExposures = 0;
};

}  // namespace test
