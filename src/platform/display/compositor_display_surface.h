#pragma once

#include <QPointer>
#include <QWidget>

#include "platform/display/display_surface.h"

namespace display {

/// The display surface where a compositor owns the outputs (Wayland): no program may change a
/// display mode there, so full screen is only had at the resolution the screen already has.
/// Initialize with the full-screen option succeeds when displayWidth x displayHeight is the
/// size of the screen that shows the window and answers Refused for any other size; without
/// the option it succeeds. Nothing is switched, so nothing needs giving back.
class CompositorDisplaySurface final : public DisplaySurface {
 public:
  /// A surface for the top-level `window`.
  explicit CompositorDisplaySurface(QWidget* window);

  InitResult Initialize() override;
  void Finalize() override;
  bool Initialized() const override;
  void SendToBack() override;

 private:
  QPointer<QWidget> m_window;
  bool m_initialized = false;
};

}  // namespace display
