#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>
#include <functional>

// Waiting on the real event loop, for end-to-end tests only: unit tests never wait.
namespace test {

/// Runs the event loop until `done` holds or `timeoutMs` passed; returns whether it holds.
inline bool WaitUntil(const std::function<bool()>& done, int timeoutMs) {
  QDeadlineTimer deadline(timeoutMs);
  while (!done()) {
    if (deadline.hasExpired()) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    QThread::msleep(2);
  }
  return true;
}

/// Runs the event loop for `ms` milliseconds.
inline void Wait(int ms) {
  WaitUntil([] { return false; }, ms);
}

}  // namespace test
