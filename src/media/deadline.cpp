/*
 * Deadlines built on single-shot QTimers. Because each timer lives inside its deadline, destroying
 * the deadline stops the timer before it can call the handler.
 */
#include "media/deadline.h"

#include <QTimer>

namespace media {
namespace {

class QtDeadline final : public Deadline {
 public:
  QtDeadline(int ms, std::function<void()> expired) {
    m_timer.setSingleShot(true);
    // There is no context object: the connection lives as long as the timer does.
    QObject::connect(&m_timer, &QTimer::timeout, std::move(expired));
    m_timer.start(ms);
  }

 private:
  QTimer m_timer;
};

}  // namespace

DeadlineFactory QtDeadlines() {
  return [](int ms, std::function<void()> expired) -> std::unique_ptr<Deadline> {
    return std::make_unique<QtDeadline>(ms, std::move(expired));
  };
}

}  // namespace media
