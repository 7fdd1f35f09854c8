#pragma once

#include <algorithm>
#include <memory>
#include <vector>

#include "app/timer.h"

namespace test {

/// Timers on a clock that only moves when the test says so: "100 ms, then 1 s, then 5 s" runs
/// in microseconds, and in the order a real clock would fire them.
class ManualClock {
 public:
  app::TimerFactory factory() {
    return [this] {
      auto timer = std::make_unique<ManualTimer>(this);
      m_timers.push_back(timer.get());
      return timer;
    };
  }

  long long now() const { return m_now; }

  /// Moves time forward by `ms`, firing every timer that falls due, earliest first.
  void Advance(long long ms) {
    const long long target = m_now + ms;
    while (ManualTimer* next = NextDue(target)) {
      m_now = next->m_due;
      next->m_due += next->m_interval;
      if (next->OnTimer) next->OnTimer();
    }
    m_now = target;
  }

 private:
  class ManualTimer final : public app::Timer {
   public:
    explicit ManualTimer(ManualClock* clock) : m_clock(clock) {}
    ~ManualTimer() override {
      auto& timers = m_clock->m_timers;
      timers.erase(std::remove(timers.begin(), timers.end(), this), timers.end());
    }
    void setInterval(int ms) override {
      m_interval = ms;
      if (m_enabled) m_due = m_clock->m_now + ms;
    }
    int interval() const override { return m_interval; }
    void setEnabled(bool enabled) override {
      if (enabled && !m_enabled) m_due = m_clock->m_now + m_interval;
      m_enabled = enabled;
    }
    bool enabled() const override { return m_enabled; }

    ManualClock* m_clock;
    int m_interval = 1000;
    bool m_enabled = false;
    long long m_due = 0;
    friend class ManualClock;
  };

  ManualTimer* NextDue(long long target) {
    ManualTimer* next = nullptr;
    for (ManualTimer* t : m_timers) {
      if (t->m_enabled && t->m_interval > 0 && t->m_due <= target &&
          (!next || t->m_due < next->m_due))
        next = t;
    }
    return next;
  }

  std::vector<ManualTimer*> m_timers;
  long long m_now = 0;
};

}  // namespace test
