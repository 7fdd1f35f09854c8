#include "bridge/tshockwaveflashex.h"

#include <QtCore/qnamespace.h>

#include <exception>
#include <memory>
#include <type_traits>
#include <utility>

#include "bridge/invoke/invoke_xml.h"
#include "bridge/protocol_trace.h"
#include "common/log.h"

namespace bridge {
namespace {

constexpr vorn::LogChannel kLog{"bridge"};

using flash::InputMessage;
using Type = InputMessage::Type;
using Button = InputMessage::Button;

// Handlers are called through a copy so one may replace itself while it runs.
template <typename... Args>
void Fire(const std::function<void(Args...)>& handler, std::type_identity_t<Args>... args) {
  if (!handler) return;
  const auto copy = handler;
  copy(args...);
}

bool IsMouse(Type type) {
  switch (type) {
    case Type::MouseMove:
    case Type::ButtonDown:
    case Type::ButtonUp:
    case Type::DoubleClick:
    case Type::Wheel:
      return true;
    case Type::KeyDown:
    case Type::KeyUp:
      return false;
  }
  return false;
}

}  // namespace

TShockwaveFlashEx::TShockwaveFlashEx(flash::FlashObject& flash, ProtocolTrace* trace)
    : m_flash(flash), m_trace(trace) {
  m_flash.setFlashCallHandler([this](const InvokeCall& call) { HandleFlashCall(call); });
  m_flash.setInputFilter([this](const InputMessage& m) { return FilterMessage(m); });
}

TShockwaveFlashEx::~TShockwaveFlashEx() {
  m_flash.setFlashCallHandler({});
  m_flash.setInputFilter({});
}

void TShockwaveFlashEx::CallFunction(const QString& request,
                                     std::function<void(const QString& reply)> done) {
  if (request.isEmpty()) return;
  if (m_trace) m_trace->ToMovie(request);
  // The completion holds no pointer to this wrapper: it may run after the wrapper is gone.
  // The flag makes sure `done` runs once even if the object both scheduled it and threw.
  auto answered = std::make_shared<bool>(false);
  auto deliver = [answered, done = std::move(done)](const QString& reply) {
    if (*answered) return;
    *answered = true;
    if (!done) return;
    try {
      done(reply);
    } catch (const std::exception& e) {
      kLog.Warning(QStringLiteral("reply handler failed: %1").arg(e.what()));
    } catch (...) {
      kLog.Warning(QStringLiteral("reply handler failed"));
    }
  };
  // The XML is read here, once; the Flash object takes the call as values.
  InvokeParseError error;
  const std::optional<InvokeCall> call = ParseInvoke(request, &error);
  if (!call) {
    kLog.Info(QStringLiteral("dropped a call into the movie that does not read: %1 at position %2")
                  .arg(error.description)
                  .arg(error.offset));
    deliver(QString());
    return;
  }
  try {
    m_flash.callFunction(*call, [deliver](const flash::FlashObject::Reply& reply) {
      deliver(reply ? EncodeValue(*reply) : QString());
    });
  } catch (const std::exception& e) {
    kLog.Warning(QStringLiteral("call into the movie failed: %1").arg(e.what()));
    deliver(QString());
  } catch (...) {
    kLog.Warning(QStringLiteral("call into the movie failed"));
    deliver(QString());
  }
}

void TShockwaveFlashEx::HandleFlashCall(const InvokeCall& call) {
  const QString request = EncodeInvoke(call);
  if (m_trace) m_trace->FromMovie(request);
  Fire(OnFlashCall, request);
}

bool TShockwaveFlashEx::FilterMessage(const InputMessage& m) {
  // The owner previews every key before the engine, whatever the engine then gets.
  if (m.type == Type::KeyDown) {
    Fire(OnKeyDown, m.key, m.modifiers);
    return m.key == Qt::Key_Shift || m.key == Qt::Key_Menu;
  }
  if (m.type == Type::KeyUp) {
    // The release half of an auto-repeat is no release: the key is still held. Handlers that
    // re-arm on the release would otherwise fire once per repeat.
    if (!m.autoRepeat) Fire(OnKeyUp, m.key, m.modifiers);
    return false;
  }
  if (m.type == Type::ButtonDown && m.button == Button::Right) {
    // The engine would open its own context menu; the host shows its menu instead.
    Fire(OnRightClick);
    return true;
  }
  if (!IsMouse(m.type)) return false;

  const std::uint8_t shift = m.modifiers;
  const bool left = m.button == Button::Left;
  if (m.type == Type::MouseMove) {
    Fire(OnMouseMove, shift, m.x, m.y);
  } else if (m.type == Type::ButtonDown && left) {
    Fire(OnMouseDown, Button::Left, shift, m.x, m.y);
    m_left_down = true;
  } else if (m.type == Type::ButtonUp && left) {
    Fire(OnMouseUp, Button::Left, shift, m.x, m.y);
    // Cleared before OnClick: a press and release arriving from a nested event loop inside
    // OnClick (a dialog) then make a click of their own instead of being swallowed.
    if (std::exchange(m_left_down, false)) Fire(OnClick);
  }

  if (!LockMouseClick) return false;
  const bool left_click = left && (m.type == Type::ButtonDown || m.type == Type::ButtonUp ||
                                   m.type == Type::DoubleClick);
  const bool right_up = m.button == Button::Right && m.type == Type::ButtonUp;
  return left_click || right_up;
}

}  // namespace bridge
