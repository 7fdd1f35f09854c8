#include "platform/display/crtc_setting.h"

namespace display::xrandr {

namespace {

int Max(int a, int b) { return a > b ? a : b; }

bool SameSize(const ScreenSize& a, const ScreenSize& b) {
  return a.width == b.width && a.height == b.height && a.mmWidth == b.mmWidth &&
         a.mmHeight == b.mmHeight;
}

void SetScreenSize(Display* display, Window root, const ScreenSize& size) {
  XRRSetScreenSize(display, root, size.width, size.height, size.mmWidth, size.mmHeight);
}

}  // namespace

bool ApplySetting(Display* display, Window root, Time configTimestamp, const CrtcSetting& crtc,
                  const ScreenSize& from, const ScreenSize& to) {
  const ScreenSize between{Max(from.width, to.width), Max(from.height, to.height),
                           Max(from.mmWidth, to.mmWidth), Max(from.mmHeight, to.mmHeight)};
  XGrabServer(display);
  if (!SameSize(between, from)) SetScreenSize(display, root, between);

  // The request reads nothing of the resources but their configuration time, which the server
  // checks against its own to refuse a setting made for outputs that have changed since.
  XRRScreenResources resources{};
  resources.configTimestamp = configTimestamp;
  const Status status =
      XRRSetCrtcConfig(display, &resources, crtc.crtc, CurrentTime, crtc.x, crtc.y, crtc.mode,
                       crtc.rotation, const_cast<RROutput*>(crtc.outputs), crtc.outputCount);
  const bool accepted = status == RRSetConfigSuccess;

  const ScreenSize& last = accepted ? to : from;
  if (!SameSize(last, between)) SetScreenSize(display, root, last);
  XUngrabServer(display);
  XSync(display, False);
  return accepted;
}

}  // namespace display::xrandr
