#pragma once

#include <functional>
#include <memory>

namespace media {

/// Calls its handler once when it falls due, unless destroyed first.
class Deadline {
 public:
  virtual ~Deadline() = default;
};

/// Starts a deadline `ms` milliseconds away that then calls `expired`.
using DeadlineFactory =
    std::function<std::unique_ptr<Deadline>(int ms, std::function<void()> expired)>;

/// Deadlines on QTimer, in the thread that starts them; that thread needs an event loop.
DeadlineFactory QtDeadlines();

}  // namespace media
