#pragma once

#include <memory>

#include "app/timer.h"

class QTimer;

namespace app {

/// A Timer on QTimer, for the real event loop.
class QtTimer final : public Timer {
 public:
  QtTimer();
  ~QtTimer() override;
  void setInterval(int ms) override;
  int interval() const override;
  void setEnabled(bool enabled) override;
  bool enabled() const override;

 private:
  std::unique_ptr<QTimer> m_timer;
};

/// The factory of QtTimers.
TimerFactory QtTimerFactory();

}  // namespace app
