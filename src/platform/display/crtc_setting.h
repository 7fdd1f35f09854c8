#pragma once

// Xlib's macros (None, Bool, Status, ...) clash with Qt's names: include this after Qt.
#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

namespace display::xrandr {

/// The most outputs one CRTC may drive at once (clones) that a setting can hold.
inline constexpr int kMaxCloneOutputs = 8;

/// How one CRTC is set, in plain values, so that a signal handler can put it back.
struct CrtcSetting {
  RRCrtc crtc = 0;
  RRMode mode = 0;
  int x = 0;
  int y = 0;
  Rotation rotation = RR_Rotate_0;
  RROutput outputs[kMaxCloneOutputs] = {};
  int outputCount = 0;
};

/// The size of the X screen (the frame buffer all outputs show parts of).
struct ScreenSize {
  int width = 0;
  int height = 0;
  int mmWidth = 0;
  int mmHeight = 0;
};

/// Sets `crtc` and takes the screen from `from` to `to` in an order that keeps every CRTC
/// inside the screen: the screen first grows to hold both sizes, the CRTC changes, then the
/// screen shrinks to `to` (back to `from` when the CRTC change was refused). The server is
/// grabbed meanwhile, so no client sees the steps. Returns whether the CRTC change was
/// accepted; X errors go to the error handler in place. Allocates nothing of its own, so a
/// signal handler may call it on a connection that no other thread is using.
bool ApplySetting(Display* display, Window root, Time configTimestamp, const CrtcSetting& crtc,
                  const ScreenSize& from, const ScreenSize& to);

}  // namespace display::xrandr
