/*
 * Adapts a QTimer to the Timer interface: each timeout calls OnTimer when one is set, and the
 * factory hands out a new timer on each call.
 */
#include "app/qt/qt_timer.h"

#include <QTimer>

namespace app {

QtTimer::QtTimer() : m_timer(std::make_unique<QTimer>()) {
  QObject::connect(m_timer.get(), &QTimer::timeout, [this] {
    if (OnTimer) OnTimer();
  });
}

QtTimer::~QtTimer() = default;

void QtTimer::setInterval(int ms) {
  m_timer->setInterval(ms);
  // start() restarts an active timer, so the new interval counts from this call.
  if (m_timer->isActive()) m_timer->start();
}

int QtTimer::interval() const { return m_timer->interval(); }

void QtTimer::setEnabled(bool enabled) {
  if (enabled && !m_timer->isActive()) m_timer->start();
  if (!enabled) m_timer->stop();
}

bool QtTimer::enabled() const { return m_timer->isActive(); }

TimerFactory QtTimerFactory() {
  return [] { return std::make_unique<QtTimer>(); };
}

}  // namespace app
