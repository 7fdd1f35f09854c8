#pragma once

#include <QString>
#include <deque>
#include <stdexcept>
#include <utility>
#include <vector>

#include "platform/flash/flash_object.h"

namespace test {

/// Stands in for the engine: records calls into the movie, lets the test answer them later
/// (as the real object does, never inside callFunction) and push the movie's calls and input.
class FakeFlashObject : public flash::FlashObject {
 public:
  void setMovie(const QString& path) override { movie = path; }
  void setScaleMode(int mode) override { scale_mode = mode; }
  void setGeometry(const QRect& rect) override { geometry = rect; }
  void pressLeftButtonAt(const QPoint& point) override { presses.push_back(point); }
  void allowFolder(const QString& folder) override { allowed_folders.push_back(folder); }
  void destroy() override { destroyed = true; }

  void callFunction(const QString& request, Completion done) override {
    if (throw_on_call) throw std::runtime_error("engine gone");
    requests.push_back(request);
    pending.push_back(std::move(done));
  }
  void setFlashCallHandler(FlashCallHandler handler) override { flash_call = std::move(handler); }
  void setInputFilter(InputFilter filter) override { input_filter = std::move(filter); }
  void setFailureHandler(FailureHandler handler) override { failure_handler = std::move(handler); }
  void restart() override { ++restarts; }

  /// Answers the oldest outstanding call.
  void Complete(const Reply& reply) {
    Completion done = std::move(pending.front());
    pending.pop_front();
    done(reply);
  }
  /// Delivers a call from the movie.
  void PushFlashCall(const QString& request) { flash_call(request); }
  /// Offers input to the owner's filter; true when it was kept from the engine.
  bool PushInput(const flash::InputMessage& m) { return input_filter(m); }
  /// Reports a failure, as the engine does later on its own.
  void Fail(Failure failure) { failure_handler(failure); }

  std::vector<QString> requests;
  std::deque<Completion> pending;
  FlashCallHandler flash_call;
  InputFilter input_filter;
  FailureHandler failure_handler;
  int restarts = 0;
  bool throw_on_call = false;
  QString movie;
  int scale_mode = 0;
  QRect geometry;
  std::vector<QPoint> presses;
  std::vector<QString> allowed_folders;
  bool destroyed = false;
};

}  // namespace test
