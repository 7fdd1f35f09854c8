#pragma once

#include <QString>
#include <deque>
#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

#include "bridge/invoke/invoke_xml.h"
#include "host_requests.h"
#include "platform/flash/flash_object.h"

namespace test {

/// A call from the host into the movie (Request) as the Flash object receives it once the
/// bridge has read it, written as invoke XML: the form FakeFlashObject records. Empty when the
/// request does not read.
inline QString ReceivedRequest(const QString& name, const QString& argument) {
  const std::optional<bridge::InvokeCall> call = bridge::ParseInvoke(Request(name, argument));
  return call ? bridge::EncodeInvoke(*call) : QString();
}

/// Stands in for the engine: records calls into the movie, lets the test answer them later
/// (as the real object does, never inside callFunction) and push the movie's calls and input.
/// Calls cross as values, as with the real object; tests write and read them as invoke XML.
class FakeFlashObject : public flash::FlashObject {
 public:
  void setMovie(const QString& path) override { movie = path; }
  void setScaleMode(int mode) override { scale_mode = mode; }
  void setGeometry(const QRect& rect) override { geometry = rect; }
  void pressLeftButtonAt(const QPoint& point) override { presses.push_back(point); }
  void allowFolder(const QString& folder) override { allowed_folders.push_back(folder); }
  void destroy() override { destroyed = true; }

  void callFunction(const bridge::InvokeCall& call, Completion done) override {
    if (throw_on_call) throw std::runtime_error("engine gone");
    requests.push_back(bridge::EncodeInvoke(call));
    pending.push_back(std::move(done));
  }
  void setFlashCallHandler(FlashCallHandler handler) override { flash_call = std::move(handler); }
  void setInputFilter(InputFilter filter) override { input_filter = std::move(filter); }
  void setFailureHandler(FailureHandler handler) override { failure_handler = std::move(handler); }
  void setSuspended(bool suspended) override {
    suspensions.emplace_back(requests.size(), suspended);
  }
  void restart() override { ++restarts; }

  /// Answers the oldest outstanding call.
  void Complete(const Reply& reply) {
    Completion done = std::move(pending.front());
    pending.pop_front();
    done(reply);
  }
  /// Delivers a call from the movie.
  void PushFlashCall(const bridge::InvokeCall& call) { flash_call(call); }
  /// Delivers a call from the movie written as invoke XML, which must read (ParseInvoke).
  void PushFlashCall(const QString& request) {
    const std::optional<bridge::InvokeCall> call = bridge::ParseInvoke(request);
    if (!call) throw std::invalid_argument("not an invoke request: " + request.toStdString());
    flash_call(*call);
  }
  /// Offers input to the owner's filter; true when it was kept from the engine.
  bool PushInput(const flash::InputMessage& m) { return input_filter(m); }
  /// Reports a failure, as the engine does later on its own.
  void Fail(Failure failure) { failure_handler(failure); }

  /// Each call into the movie, written as invoke XML (EncodeInvoke); see ReceivedRequest.
  std::vector<QString> requests;
  /// Each setSuspended(), with the number of calls into the movie made before it.
  std::vector<std::pair<size_t, bool>> suspensions;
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
