#pragma once

#include <QString>
#include <memory>

namespace desktop {

/// Keeps the screen saver and display power-down away for as long as it is held: through the
/// desktop's org.freedesktop.ScreenSaver service on the session bus when one answers, and
/// on X11 through the X server's own screen-saver timer as well. On Wayland only the service
/// can be asked; on other platforms (offscreen) it is inert. GUI thread only.
class ScreenSaverInhibitor {
 public:
  ScreenSaverInhibitor();
  /// Releases what is still held.
  ~ScreenSaverInhibitor();
  ScreenSaverInhibitor(const ScreenSaverInhibitor&) = delete;
  ScreenSaverInhibitor& operator=(const ScreenSaverInhibitor&) = delete;

  /// Starts inhibiting, `reason` shown by desktops that list inhibitors; returns whether either
  /// way took hold (true at once when already active). Waits at most a few seconds on the bus.
  bool Inhibit(const QString& reason);

  /// Gives both ways back; nothing when not active.
  void Release();

  /// Whether an inhibition is held.
  bool Active() const;

 private:
  struct Held;  // what the platform keeps while inhibiting
  std::unique_ptr<Held> m_held;
};

}  // namespace desktop
