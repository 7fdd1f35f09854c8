#pragma once

#include <QPointer>
#include <QWidget>
#include <cstdint>

#include "platform/display/display_surface.h"

namespace display {

/// The display surface on X11: full screen switches the XRandR output that shows the window
/// (the one holding the window's centre, else the primary, else the first lit one) to a mode
/// of exactly displayWidth x displayHeight, and sizes the X screen to fit. Finalize, the
/// destructor, RestoreDisplayModes, the exit hook and the terminating signals put the earlier
/// mode and screen size back. One surface of the process holds the display at a time.
///
/// Without the full-screen option Initialize switches nothing and succeeds anywhere. With it,
/// Initialize answers Error where there is no X11 display with XRandR 1.2 (Wayland, offscreen)
/// or an X call fails, and Refused when the output has no such mode. The bit count is not
/// matched: an X screen keeps its depth, and true colour at 24 or 32 bits looks the same.
class XRandrDisplaySurface final : public DisplaySurface {
 public:
  /// A surface for the top-level `window`.
  explicit XRandrDisplaySurface(QWidget* window);
  ~XRandrDisplaySurface() override;

  InitResult Initialize() override;
  void Finalize() override;
  bool Initialized() const override;
  /// Nothing to move: the surface has no window of its own.
  void SendToBack() override;

 private:
  InitResult SwitchMode();

  QPointer<QWidget> m_window;
  bool m_initialized = false;
  // The id of the restore plan of our switch, 0 when nothing is switched.
  std::uint64_t m_plan = 0;
};

}  // namespace display
