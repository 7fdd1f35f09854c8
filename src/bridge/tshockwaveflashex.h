#pragma once

#include <QString>
#include <cstdint>
#include <functional>

#include "bridge/invoke/invoke_value.h"
#include "platform/flash/flash_object.h"
#include "platform/flash/input_message.h"

namespace bridge {

class ProtocolTrace;

/// The host's wrapper of the Flash object: the call into the movie, the movie's calls out, and
/// the mouse and key filter in front of the engine. The host speaks invoke XML and the object
/// values: requests are read here with ParseInvoke, replies and the movie's calls written with
/// EncodeValue and EncodeInvoke. Installs itself as the object's flash-call handler and input
/// filter for its lifetime. GUI thread only.
class TShockwaveFlashEx {
 public:
  /// The mouse button a notification is about.
  using Button = flash::InputMessage::Button;
  /// Button, modifier bits (flash::InputMessage::Modifier), x, y.
  using MouseButtonHandler = std::function<void(Button, std::uint8_t shift, int x, int y)>;
  /// Modifier bits, x, y.
  using MouseMoveHandler = std::function<void(std::uint8_t shift, int x, int y)>;

  /// Wraps `flash`, which must outlive this; `trace` (optional) must too.
  explicit TShockwaveFlashEx(flash::FlashObject& flash, ProtocolTrace* trace = nullptr);
  /// Takes its handler and filter back off the object; pending replies still reach `done`.
  ~TShockwaveFlashEx();
  TShockwaveFlashEx(const TShockwaveFlashEx&) = delete;
  TShockwaveFlashEx& operator=(const TShockwaveFlashEx&) = delete;

  /// Calls into the movie with an invoke request, such as BuildInvokeRequest makes. An empty
  /// request does nothing at all (`done` is not called). Otherwise `done` receives the reply
  /// node later, or an empty string if the call failed: at once when the request does not
  /// read or the object threw. Never throws.
  void CallFunction(const QString& request, std::function<void(const QString& reply)> done = {});

  /// Keeps a message from the engine when it returns true; fires the mouse notifications.
  bool FilterMessage(const flash::InputMessage& m);

  /// Every call of the movie, as the invoke XML the control reports it in, after it was traced.
  std::function<void(const QString& request)> OnFlashCall;
  /// Left button pressed.
  MouseButtonHandler OnMouseDown;
  /// Left button released.
  MouseButtonHandler OnMouseUp;
  /// Mouse moved over the movie.
  MouseMoveHandler OnMouseMove;
  /// Left button pressed and released over the movie.
  std::function<void()> OnClick;
  /// Key pressed or released (Qt::Key, modifier bits), before the engine sees it.
  std::function<void(int key, std::uint8_t shift)> OnKeyDown;
  std::function<void(int key, std::uint8_t shift)> OnKeyUp;
  /// Right button pressed; the press never reaches the engine.
  std::function<void()> OnRightClick;
  /// Keeps left down/up/double click and right up from the engine while set.
  bool LockMouseClick = false;

 private:
  void HandleFlashCall(const InvokeCall& call);

  flash::FlashObject& m_flash;
  ProtocolTrace* m_trace;
  bool m_left_down = false;
};

}  // namespace bridge
