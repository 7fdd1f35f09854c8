#pragma once

#include <cstdint>

namespace flash {

/// One mouse or key input on its way to the engine, in the terms the owner filters on.
/// Coordinates are in the Flash object's own pixels.
struct InputMessage {
  enum class Type : std::uint8_t {
    KeyDown,
    KeyUp,
    MouseMove,
    ButtonDown,
    ButtonUp,
    DoubleClick,
    Wheel
  };
  enum class Button : std::uint8_t { None, Left, Right, Middle };
  enum Modifier : std::uint8_t {
    kShift = 1,
    kControl = 2,
    kAlt = 4,
    kLeftButton = 8,
    kRightButton = 16,
    kMiddleButton = 32,
  };

  Type type = Type::MouseMove;
  Button button = Button::None;  // the button that changed; None for moves, keys and wheel
  int key = 0;                   // Qt::Key of a key message
  std::uint8_t modifiers = 0;    // Modifier bits held while the message happened
  int x = 0;
  int y = 0;
  // A key message the key's auto-repeat made rather than the user. X11 sends each repeat of
  // a held key as a release followed by a press, both marked.
  bool autoRepeat = false;
};

}  // namespace flash
