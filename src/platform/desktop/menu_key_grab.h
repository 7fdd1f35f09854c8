#pragma once

#include <memory>

namespace desktop {

/// Takes the Menu (context-menu) key away from every window of the desktop: a passive grab on
/// the root window, so each press comes to this process, which does nothing with it. Inert off
/// the xcb platform. GUI thread only.
class MenuKeyGrab {
 public:
  MenuKeyGrab();
  /// Releases the grab when held.
  ~MenuKeyGrab();
  MenuKeyGrab(const MenuKeyGrab&) = delete;
  MenuKeyGrab& operator=(const MenuKeyGrab&) = delete;

  /// Grabs the key with and without the lock modifiers (Caps, Num, Scroll Lock); returns whether
  /// every combination was ours. When another client holds one, nothing stays grabbed.
  bool Grab();

  /// Gives the key back to the desktop; nothing when not grabbed.
  void Release();

  /// Whether the key is grabbed.
  bool Active() const;

 private:
  class Held;  // what the platform keeps while the key is grabbed
  std::unique_ptr<Held> m_held;
};

}  // namespace desktop
