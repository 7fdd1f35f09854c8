#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTimer>
#include <functional>

// The benchmarks' wait on the real event loop.

/// Runs the event loop until `done` holds or `timeoutMs` passed. Waits for events instead of
/// sleeping, so a reply is handled the moment it arrives; the timer only bounds the wait.
inline bool RunUntil(const std::function<bool()>& done, int timeoutMs) {
  const QDeadlineTimer deadline(timeoutMs);
  QTimer wake;
  wake.start(10);
  while (!done() && !deadline.hasExpired())
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  return done();
}
