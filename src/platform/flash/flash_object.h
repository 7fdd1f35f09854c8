#pragma once

#include <QRect>
#include <QString>
#include <functional>
#include <optional>

#include "bridge/invoke/invoke_value.h"
#include "platform/flash/input_message.h"

namespace flash {

/// The Flash object: plays one movie and carries calls both ways, as names and values; the
/// invoke XML of those calls is the bridge's business.
///
/// Contract the host relies on:
/// - Every ExternalInterface.call of the movie, whatever its function name, reaches the
///   flash-call handler exactly once and in order, with its arguments. The movie waits until
///   the handler has returned. A call too large to take (over 16 Mi characters in the page's
///   JSON) is dropped with a log line.
/// - callFunction() calls a function the movie registered with addCallback. Calls keep their
///   order. A call made while the handler runs is delivered at the latest right after the
///   movie's call returns. A call made before the movie registered that function is held
///   until it has, within a bounded wait; then it fails.
/// - The completion runs later on the GUI thread, never inside callFunction(), with the value
///   the movie's function returned, or std::nullopt on failure.
/// - While suspended the movie stands still where it is: no frame, no sound, nothing drawn; its
///   functions still answer calls. Calls made before setSuspended(true) reach the movie while it
///   still plays; after setSuspended(false) it plays on before any call made later reaches it.
/// - After destroy() the movie stops at once: no sound, no flash call, every call fails.
/// - When the movie cannot be loaded, or the engine stops while it plays (its process died),
///   the failure handler hears so once, later on the GUI thread. From then on every call fails
///   at once, until restart() starts the engine and the movie again.
///
/// All members are called on the GUI thread.
class FlashObject {
 public:
  using Reply = std::optional<bridge::InvokeValue>;
  using Completion = std::function<void(const Reply& reply)>;
  using FlashCallHandler = std::function<void(const bridge::InvokeCall& call)>;
  /// Returns true to keep the input from the engine.
  using InputFilter = std::function<bool(const InputMessage& message)>;
  enum class Failure {
    MovieNotLoaded,  // the movie file could not be read, or is no movie the engine plays
    EngineStopped,   // the engine ended after the movie had loaded
  };
  using FailureHandler = std::function<void(Failure failure)>;

  virtual ~FlashObject() = default;

  /// Starts loading and playing the movie file at `path` (any file name, .swf or not). The
  /// movie may read the files of its own folder, which is trusted as installed: links in it
  /// are followed wherever they lead. A movie set while another plays replaces it: the engine
  /// starts afresh, as restart() does.
  virtual void setMovie(const QString& path) = 0;
  /// 0 show all, 1 no border, 2 exact fit, 3 no scale (drawn at its own pixel size).
  virtual void setScaleMode(int mode) = 0;
  /// Position and size inside the owner; the movie's drawing area follows at once.
  virtual void setGeometry(const QRect& rect) = 0;
  /// A left-button press, with no release, at `point` of the object, as if the user pressed
  /// there; the mouse cursor does not move.
  virtual void pressLeftButtonAt(const QPoint& point) = 0;
  /// Lets the movie load the files below `folder` through file URLs; only those that really
  /// lie there: no link leads out of it.
  virtual void allowFolder(const QString& folder) = 0;

  virtual void callFunction(const bridge::InvokeCall& call, Completion done) = 0;
  /// Stops the movie for as long as nothing of it can be seen or heard (see above); a restart
  /// plays again.
  virtual void setSuspended(bool suspended) = 0;
  virtual void setFlashCallHandler(FlashCallHandler handler) = 0;
  virtual void setInputFilter(InputFilter filter) = 0;
  virtual void setFailureHandler(FailureHandler handler) = 0;

  /// After a failure: loads the engine again and starts the same movie, with the same scale
  /// mode, allowed folders, handlers and input filter. Calls are held again as at creation,
  /// until the movie has registered their callbacks.
  virtual void restart() = 0;

  virtual void destroy() = 0;
};

}  // namespace flash
