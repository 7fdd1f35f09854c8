/*
 * Switches the output that shows the main window to displayWidth x displayHeight with RandR 1.2
 * and puts it back. SwitchMode reads CRTCs, outputs and modes on a fresh reader connection, picks
 * the output under the window's centre and a mode all its outputs offer, and sizes the screen to
 * hold every lit CRTC. It hands a RestorePlan to the mode guard before applying the change on the
 * guard connection, so signals and the exit hook can undo it. m_plan keeps the plan's id, so
 * Finalize, also run by the destructor, restores only this surface's switch.
 */
#include "platform/display/xrandr_display_surface.h"

#include <QGuiApplication>
#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/display/mode_choice.h"
// X headers last: their macros clash with Qt's names.
#include "platform/display/crtc_setting.h"
#include "platform/display/mode_guard.h"
#include "platform/display/x_error_trap.h"

namespace display {

namespace {

using xrandr::CrtcSetting;
using xrandr::ScreenSize;

// Deleters for unique_ptr, so every early return frees what Xlib and XRandR allocated.
struct CloseDisplay {
  void operator()(Display* display) const { XCloseDisplay(display); }
};
struct FreeResources {
  void operator()(XRRScreenResources* resources) const { XRRFreeScreenResources(resources); }
};
struct FreeCrtcInfo {
  void operator()(XRRCrtcInfo* info) const { XRRFreeCrtcInfo(info); }
};
struct FreeOutputInfo {
  void operator()(XRROutputInfo* info) const { XRRFreeOutputInfo(info); }
};
using OutputInfoPtr = std::unique_ptr<XRROutputInfo, FreeOutputInfo>;
using CrtcInfoPtr = std::unique_ptr<XRRCrtcInfo, FreeCrtcInfo>;

// A CRTC that shows part of the screen, as read before the switch.
struct LitCrtc {
  RRCrtc id = 0;
  CrtcInfoPtr info;
  // True when any output driving this CRTC is the primary one.
  bool primary = false;
};

ScreenRect RectOf(const XRRCrtcInfo& info) {
  return {info.x, info.y, static_cast<int>(info.width), static_cast<int>(info.height)};
}

// Only quarter turns swap width and height; reflections do not.
bool Sideways(Rotation rotation) { return (rotation & (RR_Rotate_90 | RR_Rotate_270)) != 0; }

// Nullptr when the id is not among the resources' modes.
const XRRModeInfo* FindMode(const XRRScreenResources& resources, RRMode id) {
  for (int i = 0; i < resources.nmode; ++i) {
    if (resources.modes[i].id == id) return &resources.modes[i];
  }
  return nullptr;
}

double RefreshOf(const XRRModeInfo& mode) {
  return RefreshRate(mode.dotClock, mode.hTotal, mode.vTotal, (mode.modeFlags & RR_Interlace) != 0,
                     (mode.modeFlags & RR_DoubleScan) != 0);
}

// The CRTCs that show something, in the order of their connected outputs (primary marked).
std::vector<LitCrtc> ReadLitCrtcs(Display* display, XRRScreenResources* resources,
                                  RROutput primary) {
  std::vector<LitCrtc> lit;
  for (int i = 0; i < resources->noutput; ++i) {
    OutputInfoPtr output(XRRGetOutputInfo(display, resources, resources->outputs[i]));
    // Disconnected outputs and outputs without a CRTC show nothing.
    if (!output || output->connection != RR_Connected || output->crtc == 0) continue;
    const bool isPrimary = resources->outputs[i] == primary;
    bool known = false;
    // Clones share one CRTC, which is listed once and marked primary if any of its outputs is.
    for (LitCrtc& crtc : lit) {
      if (crtc.id == output->crtc) {
        crtc.primary = crtc.primary || isPrimary;
        known = true;
      }
    }
    if (known) continue;
    LitCrtc crtc{output->crtc, CrtcInfoPtr(XRRGetCrtcInfo(display, resources, output->crtc)),
                 isPrimary};
    // A CRTC with mode 0 is off and is left out.
    if (crtc.info && crtc.info->mode != 0) lit.push_back(std::move(crtc));
  }
  return lit;
}

// The modes every output of `crtc` offers: a CRTC can only show a mode all its outputs take.
std::vector<OfferedMode> ModesOfCrtc(Display* display, XRRScreenResources* resources,
                                     const XRRCrtcInfo& crtc) {
  std::vector<std::vector<RRMode>> lists;
  for (int i = 0; i < crtc.noutput; ++i) {
    OutputInfoPtr output(XRRGetOutputInfo(display, resources, crtc.outputs[i]));
    // One unreadable output leaves no modes, so ChooseMode finds none.
    if (!output) return {};
    lists.emplace_back(output->modes, output->modes + output->nmode);
  }
  std::vector<OfferedMode> offered;
  if (lists.empty()) return offered;
  // Keeps the first output's order, so its preferred modes stay first for ChooseMode's tie rule;
  // lists {A,B,C} and {B,C,D} give B, C.
  for (RRMode id : lists.front()) {
    bool everywhere = true;
    for (const auto& list : lists) {
      bool found = false;
      for (RRMode other : list) found = found || other == id;
      everywhere = everywhere && found;
    }
    const XRRModeInfo* mode = FindMode(*resources, id);
    if (!everywhere || !mode) continue;
    offered.push_back(
        {id, static_cast<int>(mode->width), static_cast<int>(mode->height), RefreshOf(*mode)});
  }
  return offered;
}

// The window's centre on the screen, if the window can be found there.
std::optional<std::pair<int, int>> CentreOf(Display* display, Window root, QWidget* window,
                                            xrandr::XErrorTrap& trap) {
  if (!window) return std::nullopt;
  // The top-level native window, whose attributes give the size to halve.
  const Window id = static_cast<Window>(window->window()->winId());
  XWindowAttributes attributes{};
  int x = 0;
  int y = 0;
  Window child = 0;
  // Translates the window's centre to root coordinates: an 800x600 window at 100,50 gives 500,350.
  const bool found = XGetWindowAttributes(display, id, &attributes) &&
                     XTranslateCoordinates(display, id, root, attributes.width / 2,
                                           attributes.height / 2, &x, &y, &child);
  // A window that is gone is no failure of the switch: the primary output is taken instead.
  if (trap.Failed(display) || !found) return std::nullopt;
  return std::pair{x, y};
}

// Pixels to millimetres at the old screen's density: 1280 px against 1920 px and 508 mm gives
// lround(338.67) = 339 mm.
int MillimetresFor(int pixels, int referencePixels, int referenceMm) {
  // Keeps the screen's resolution; 96 dpi when the server knows no physical size.
  if (referencePixels <= 0 || referenceMm <= 0)
    return static_cast<int>(std::lround(pixels * 25.4 / 96));
  return static_cast<int>(std::lround(static_cast<double>(pixels) * referenceMm / referencePixels));
}

}  // namespace

XRandrDisplaySurface::XRandrDisplaySurface(QWidget* window) : m_window(window) {}

XRandrDisplaySurface::~XRandrDisplaySurface() { Finalize(); }

DisplaySurface::InitResult XRandrDisplaySurface::Initialize() {
  // Restores the earlier switch first; Remember returns 0 while another plan is still remembered.
  if (m_initialized) Finalize();
  if (options.fullScreen) {
    const InitResult result = SwitchMode();
    if (result != InitResult::Ok) return result;
  }
  m_initialized = true;
  return InitResult::Ok;
}

void XRandrDisplaySurface::Finalize() {
  // m_plan is 0 when nothing was switched, so windowed surfaces restore nothing.
  if (m_plan != 0) {
    xrandr::ConnectionHold hold;
    xrandr::RestoreHeld(m_plan);
    m_plan = 0;
  }
  m_initialized = false;
}

bool XRandrDisplaySurface::Initialized() const { return m_initialized; }

void XRandrDisplaySurface::SendToBack() {}

DisplaySurface::InitResult XRandrDisplaySurface::SwitchMode() {
  // The offscreen platform may hold an X connection too, but shows no window on it.
  if (!qGuiApp || QGuiApplication::platformName() != QLatin1String("xcb")) return InitResult::Error;
  auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  if (!x11 || !x11->display()) return InitResult::Error;
  // Both new connections open this name, so they reach the server Qt uses.
  const std::string name = DisplayString(x11->display());

  // Held for the whole switch: a terminating signal meanwhile waits until the hold ends, then
  // restores.
  xrandr::ConnectionHold hold;
  Display* guard = xrandr::GuardConnection(name.c_str());
  // A connection of its own to read from: Xlib's idea of the screen size is the one at
  // connection time, and Qt's connection is busy with Qt's own events.
  std::unique_ptr<Display, CloseDisplay> reader(XOpenDisplay(name.c_str()));
  if (!guard || !reader) return InitResult::Error;
  Display* display = reader.get();
  // Declared after the reader, so it is destroyed first and the old handler is back before the
  // reader closes.
  xrandr::XErrorTrap trap;

  int eventBase = 0;
  int errorBase = 0;
  int major = 0;
  int minor = 0;
  // CRTC and output requests need RandR 1.2 or later.
  if (!XRRQueryExtension(display, &eventBase, &errorBase) ||
      !XRRQueryVersion(display, &major, &minor) || major < 1 || (major == 1 && minor < 2)) {
    return InitResult::Error;
  }
  const int screen = DefaultScreen(display);
  const Window root = RootWindow(display, screen);
  std::unique_ptr<XRRScreenResources, FreeResources> resources(
      XRRGetScreenResourcesCurrent(display, root));
  if (!resources) return InitResult::Error;
  std::vector<LitCrtc> lit =
      ReadLitCrtcs(display, resources.get(), XRRGetOutputPrimary(display, root));
  if (trap.Failed(display)) return InitResult::Error;

  std::vector<LitOutput> outputs;
  for (const LitCrtc& crtc : lit) outputs.push_back({RectOf(*crtc.info), crtc.primary});
  const auto centre = CentreOf(display, root, m_window, trap);
  // Without a centre, -1,-1 lies outside any output at non-negative coordinates, so the primary is
  // taken.
  const auto chosen =
      ChooseOutput(outputs, centre ? centre->first : -1, centre ? centre->second : -1);
  if (!chosen) return InitResult::Error;
  const XRRCrtcInfo& crtc = *lit[*chosen].info;
  // The plan's output array holds only kMaxCloneOutputs entries.
  if (crtc.noutput > xrandr::kMaxCloneOutputs) return InitResult::Error;

  // A turned output shows its mode's width as the screen's height.
  const bool sideways = Sideways(crtc.rotation);
  // A 90-degree output asked for 1280x1024 needs a 1024x1280 mode.
  const int modeWidth = sideways ? displayHeight : displayWidth;
  const int modeHeight = sideways ? displayWidth : displayHeight;
  const XRRModeInfo* current = FindMode(*resources, crtc.mode);
  const auto mode = ChooseMode(ModesOfCrtc(display, resources.get(), crtc), modeWidth, modeHeight,
                               current ? RefreshOf(*current) : 0);
  if (trap.Failed(display)) return InitResult::Error;
  // No matching mode is a refusal, not an error.
  if (!mode) return InitResult::Refused;

  std::vector<ScreenRect> shown;
  for (std::size_t i = 0; i < lit.size(); ++i) {
    if (i != *chosen) shown.push_back(RectOf(*lit[i].info));
  }
  // The chosen CRTC at its old place with the new size; outputs 0,0 1920x1080 (chosen) and 1920,0
  // 1920x1080, switched to 1280x1024, give a 3840x1080 screen.
  shown.push_back({crtc.x, crtc.y, displayWidth, displayHeight});
  const ScreenRect bounds = BoundingScreen(shown);
  int minWidth = 0;
  int minHeight = 0;
  int maxWidth = 0;
  int maxHeight = 0;
  if (!XRRGetScreenSizeRange(display, root, &minWidth, &minHeight, &maxWidth, &maxHeight)) {
    return InitResult::Error;
  }
  if (bounds.width > maxWidth || bounds.height > maxHeight) return InitResult::Refused;

  // Read on the just-opened reader, so these are the current size and millimetres.
  const ScreenSize before{DisplayWidth(display, screen), DisplayHeight(display, screen),
                          DisplayWidthMM(display, screen), DisplayHeightMM(display, screen)};
  ScreenSize after;
  // Never below the server's minimum screen size.
  after.width = std::max(bounds.width, minWidth);
  after.height = std::max(bounds.height, minHeight);
  after.mmWidth = MillimetresFor(after.width, before.width, before.mmWidth);
  after.mmHeight = MillimetresFor(after.height, before.height, before.mmHeight);

  xrandr::RestorePlan plan;
  plan.root = root;
  plan.configTimestamp = resources->configTimestamp;
  plan.earlier.crtc = lit[*chosen].id;
  plan.earlier.mode = crtc.mode;
  plan.earlier.x = crtc.x;
  plan.earlier.y = crtc.y;
  plan.earlier.rotation = crtc.rotation;
  plan.earlier.outputCount = crtc.noutput;
  for (int i = 0; i < crtc.noutput; ++i) plan.earlier.outputs[i] = crtc.outputs[i];
  plan.earlierScreen = before;
  plan.switchedScreen = after;
  // Only the mode changes; position, rotation and outputs stay as they were.
  CrtcSetting wanted = plan.earlier;
  wanted.mode = *mode;

  // Remembered before the switch, so that a signal during it still gets the mode back.
  const std::uint64_t id = xrandr::Remember(plan);
  // Another surface's plan is still remembered, so this one cannot be guarded.
  if (id == 0) return InitResult::Error;
  // Applied on the guard connection with the timestamp read above, so the server refuses a setting
  // made for outputs that changed since.
  const bool accepted =
      xrandr::ApplySetting(guard, root, plan.configTimestamp, wanted, before, after);
  // The trap's handler is process-wide, so it also counts errors on the guard connection once that
  // is synced.
  if (trap.Failed(guard) || !accepted) {
    // Puts the earlier setting back and forgets the plan, so a later Initialize can remember a new
    // one.
    xrandr::RestoreHeld(id);
    return InitResult::Error;
  }
  // From now on Finalize restores this plan by its id.
  m_plan = id;
  return InitResult::Ok;
}

}  // namespace display
