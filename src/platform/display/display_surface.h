#pragma once

namespace display {

/// The display surface of the main window: owns the display mode while the game runs full
/// screen, and nothing else (it never draws). GUI thread only.
///
/// Initialise with the full-screen option switches the output that shows the window to
/// displayWidth x displayHeight and answers Refused when that output has no such mode;
/// Finalise gives the output back the mode it had before, and does nothing when the surface
/// is not initialised. The earlier mode also comes back when the process ends, however it
/// ends, short of a signal that cannot be caught.
class DisplaySurface {
 public:
  enum class InitResult { Ok, Refused, Error };

  struct Options {
    bool fullScreen = false;
    bool hardware = true;
  };

  virtual ~DisplaySurface() = default;

  virtual InitResult Initialize() = 0;
  virtual void Finalize() = 0;
  virtual bool Initialized() const = 0;
  /// Moves the surface behind the Flash object; the surface is invisible, so this only keeps
  /// the stacking as the window expects it.
  virtual void SendToBack() = 0;

  int displayWidth = 0;
  int displayHeight = 0;
  int displayBitCount = 32;
  bool autoSize = false;
  Options options;
};

}  // namespace display
