#pragma once

#include <functional>
#include <memory>

class QWidget;

namespace desktop {

/// Tells when other windows cover all of a top-level window, so that nothing of it is seen,
/// and when part of it shows again, as the X server reports it. A window that shows in part
/// counts as seen. Where a compositing manager draws the windows (each then counts as seen
/// whole) or off X11, a window is never reported covered.
class WindowCoverage {
 public:
  /// Watches the top-level window of `window` from when it is first shown; `onChange` hears
  /// each change, on the GUI thread. `window` must outlive this.
  WindowCoverage(QWidget* window, std::function<void(bool covered)> onChange);
  ~WindowCoverage();
  WindowCoverage(const WindowCoverage&) = delete;
  WindowCoverage& operator=(const WindowCoverage&) = delete;

 private:
  class Watcher;
  std::unique_ptr<Watcher> m_watcher;
};

}  // namespace desktop
