#pragma once

#include <functional>
#include <memory>
#include <utility>

namespace app {

/// A repeating timer of the main window: fires OnTimer every interval while enabled.
/// Enabling a timer that already runs keeps its count; changing the interval restarts it.
/// Handlers run on the GUI thread, one at a time, from the event loop.
class Timer {
 public:
  virtual ~Timer() = default;
  virtual void setInterval(int ms) = 0;
  virtual int interval() const = 0;
  virtual void setEnabled(bool enabled) = 0;
  virtual bool enabled() const = 0;

  std::function<void()> OnTimer;
};

/// Makes the timers of a window: QtTimers, or the headless host's on a manual clock.
using TimerFactory = std::function<std::unique_ptr<Timer>()>;

/// A timer of `factory` that runs `onTimer` every `intervalMs` while enabled.
inline std::unique_ptr<Timer> MakeTimer(const TimerFactory& factory, int intervalMs, bool enabled,
                                        std::function<void()> onTimer) {
  std::unique_ptr<Timer> timer = factory();
  timer->setInterval(intervalMs);
  timer->setEnabled(enabled);
  timer->OnTimer = std::move(onTimer);
  return timer;
}

}  // namespace app
