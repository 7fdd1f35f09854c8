/*
 * Lays out the main window in windowed mode or real full screen and switches between them. The
 * sizes live in the MainWindowState shared with the window, and the movie's rectangle lives in
 * m_flashRect. TakeScreen records the desktop size before PrepareFirstShow and FirstShowLayout
 * run. FirstShowLayout, FullScreenCommand and Timer1 then lead into DisplaySwitch, which enters or
 * leaves full screen on the display surface. Most follow-up work goes to timers that disable
 * themselves once they have run, and the movie hears the full-screen state as checkFullScreen
 * requests.
 */
#include "app/display_modes.h"

#include "bridge/host_call_sender.h"
#include "bridge/invoke/invoke_request.h"
#include "platform/display/display_surface.h"
#include "platform/flash/flash_object.h"

namespace app {
namespace {

constexpr int kNoScale = 3;

// The flag travels as the text "true" or "false".
QString CheckFullScreenRequest(bool fullScreen) {
  return bridge::BuildInvokeRequest("checkFullScreen", fullScreen ? "true" : "false");
}

}  // namespace

DisplayModes::DisplayModes(MainWindowParts& parts, MainWindowState& state,
                           bridge::HostCallSender& sender, bool checkFullScreen)
    : m_parts(parts), m_state(state), m_sender(sender), m_checkFullScreen(checkFullScreen) {
  const TimerFactory& timers = m_parts.timers;
  Timer1 = MakeTimer(timers, 100, false, [this] { Timer1Timer(); });
  tmrUserActivity = MakeTimer(timers, 20000, false, [this] { tmrUserActivityTimer(); });
  TimerCheckPositions = MakeTimer(timers, 1000, false, [this] { TimerCheckPositionsTimer(); });
  TimerSetWidth = MakeTimer(timers, 10, false, [this] { TimerSetWidthTimer(); });
  TimerDXDrawCheck = MakeTimer(timers, 1000, false, [this] { TimerDXDrawCheckTimer(); });
}

void DisplayModes::TakeScreen() {
  const QSize screen = m_parts.screen.size();
  // Later decisions compare against these saved 16-bit sizes, not the live screen, until
  // DesktopSizeRefresh.
  m_state.savedDesktopWidth = static_cast<std::uint16_t>(screen.width());
  m_state.savedDesktopHeight = static_cast<std::uint16_t>(screen.height());
  m_state.windowedWidth = kMovieWidth;
  m_state.windowedHeight = kMovieHeight;
  // A 1280-wide desktop is below 1366, so full screen starts at 1024x768, while a 1920-wide one
  // keeps 1366x768.
  m_state.fullScreenWidth = m_state.savedDesktopWidth < kMovieWidth ? kNarrowWidth : kMovieWidth;
  m_state.fullScreenHeight = kMovieHeight;
}

void DisplayModes::PrepareFirstShow() {
  SetFlashGeometry(QRect(m_flashRect.topLeft(), QSize(kMovieWidth, m_flashRect.height())));
  m_parts.flash.setScaleMode(kNoScale);
}

void DisplayModes::FirstShowLayout() {
  // The result is kept in windowDoesNotFit, which FullScreenCommand reads to decide whether to
  // refresh the saved desktop size.
  if (!WindowedFit()) m_state.windowDoesNotFit = true;
  m_state.fullScreenPreference = false;
  m_state.fullScreenState = false;
  m_parts.window.setBorderStyle(FormWindow::BorderStyle::Single);
  m_parts.window.setStayOnTop(false);
  if (WideDesktop())
    SetClientSize(m_state.windowedWidth, m_state.windowedHeight);
  else
    SetClientSize(kNarrowWidth, kMovieHeight);

  // Full screen is chosen only when windowed mode does not fit and checkFullScreen allows it. The
  // movie is told at once, and Timer1 makes the switch 100 ms later.
  if (!WindowedFit() && m_checkFullScreen) m_state.fullScreenPreference = true;
  if (m_state.fullScreenPreference) {
    m_parts.window.moveTo(QPoint(0, 0));
    m_sender.Send(CheckFullScreenRequest(true));
    Timer1->setEnabled(true);
  }
  const QSize client = m_parts.window.clientSize();
  SetFlashGeometry(QRect(QPoint(0, 0), client));
  TimerCheckPositions->setInterval(500);
  FlashCentring();
  TimerCheckPositions->setEnabled(true);
  // The client height is pinned back to 768 while the width stays as laid out.
  SetClientSize(m_parts.window.clientSize().width(), kMovieHeight);
}

bool DisplayModes::WideDesktop() const { return m_state.savedDesktopWidth >= kMovieWidth; }

int DisplayModes::TaskbarHeight() const { return m_parts.screen.panelHeight(); }

// For example, a 1920x1080 desktop with a 40-line panel fits 1366x768, since 1920 > 1366 and 808 <
// 1080. A desktop of 800 lines or fewer never fits.
bool DisplayModes::WindowedFit() const {
  const bool smallDesktop = m_state.savedDesktopHeight <= 800;
  return m_state.savedDesktopWidth > m_state.windowedWidth &&
         TaskbarHeight() + m_state.windowedHeight < m_state.savedDesktopHeight && !smallDesktop;
}

void DisplayModes::DesktopSizeRefresh() {
  const QSize screen = m_parts.screen.size();
  m_state.savedDesktopWidth = static_cast<std::uint16_t>(screen.width());
  m_state.savedDesktopHeight = static_cast<std::uint16_t>(screen.height());
}

void DisplayModes::SetClientSize(int width, int height) {
  m_parts.window.setClientSize(QSize(width, height));
}

void DisplayModes::SetFlashGeometry(const QRect& rect) {
  m_flashRect = rect;
  m_parts.flash.setGeometry(rect);
}

// Keeps the movie in the middle of the client area; the control may be wider than it.
void DisplayModes::FlashCentring() {
  if (!WideDesktop()) SetClientSize(kNarrowWidth, kMovieHeight);
  const int clientWidth = m_parts.window.clientSize().width();
  QRect flash = m_flashRect;
  // With a 1366 client and a 1024 movie, the left edge becomes 171. With a 1024 client and a 1366
  // movie, it becomes -171, so the movie's middle stays in view.
  flash.moveLeft(clientWidth != flash.width() ? (clientWidth - flash.width()) / 2 : 0);
  SetFlashGeometry(flash);
}

void DisplayModes::CentreOnScreen() {
  const QSize screen = m_parts.screen.size();
  const QSize frame = m_parts.window.frameSize();
  // The outer frame is centred, so the caption and borders count.
  m_parts.window.moveTo(
      QPoint(screen.width() / 2 - frame.width() / 2, screen.height() / 2 - frame.height() / 2));
}

void DisplayModes::DisplaySwitch(bool toFullScreen, bool verify) {
  if (toFullScreen)
    EnterFullScreen(verify);
  else
    LeaveFullScreen();
}

void DisplayModes::EnterFullScreen(bool verify) {
  display::DisplaySurface& surface = m_parts.DXDraw1;
  // The state is set to full screen first. A refused switch then falls back through
  // LeaveFullScreen, which sets it false again.
  m_state.fullScreenState = true;
  tmrUserActivity->setEnabled(true);
  surface.Finalize();
  m_parts.window.savePlacement();
  m_state.savedWindowLeft = m_parts.window.position().x();
  m_state.savedWindowTop = m_parts.window.position().y();
  // On a wide desktop, full screen takes the windowed size, which is 1024x768 once LeaveFullScreen
  // has narrowed it.
  if (WideDesktop()) {
    m_state.fullScreenWidth = m_state.windowedWidth;
    m_state.fullScreenHeight = m_state.windowedHeight;
  } else {
    m_state.fullScreenWidth = kNarrowWidth;
    m_state.fullScreenHeight = kMovieHeight;
  }

  surface.displayBitCount = 32;
  surface.autoSize = true;
  surface.options.fullScreen = true;
  surface.options.hardware = true;
  // The wanted mode, then the two fallbacks a monitor is likely to offer.
  const QSize attempts[] = {{m_state.fullScreenWidth, m_state.fullScreenHeight},
                            {1360, kMovieHeight},
                            {kNarrowWidth, kMovieHeight}};
  display::DisplaySurface::InitResult result = display::DisplaySurface::InitResult::Refused;
  // Modes are tried in order until one is not Refused. If 1366x768 is refused and 1360x768
  // accepted, the state records 1360x768. An Error also stops the loop.
  for (const QSize& mode : attempts) {
    m_state.fullScreenWidth = mode.width();
    m_state.fullScreenHeight = mode.height();
    surface.displayWidth = mode.width();
    surface.displayHeight = mode.height();
    result = surface.Initialize();
    if (result != display::DisplaySurface::InitResult::Refused) break;
  }
  // If every mode is refused on a landscape screen, the window returns to windowed mode and the
  // movie hears that full screen is off.
  if (result == display::DisplaySurface::InitResult::Error) {
    m_parts.window.setCaption("sdfdsf");
  } else if (result == display::DisplaySurface::InitResult::Refused) {
    const QSize screen = m_parts.screen.size();
    if (screen.width() < screen.height()) {
      surface.displayWidth = kMovieHeight;
      surface.displayHeight = kNarrowWidth;
    } else {
      DisplaySwitch(false, true);
      m_sender.Send(CheckFullScreenRequest(false));
    }
  }

  m_parts.window.moveTo(QPoint(0, 0));
  m_parts.window.setTopmostBand(true);
  m_parts.window.takeFocus();
  m_parts.window.setBorderStyle(FormWindow::BorderStyle::None);
  if (m_state.savedDesktopHeight == 720)
    SetClientSize(m_parts.window.clientSize().width(), kMovieHeight);
  SetFlashGeometry(QRect(m_flashRect.left(), 0, m_flashRect.width(), kMovieHeight));
  m_parts.window.setStayOnTop(true);
  // With verify, TimerDXDrawCheck checks a second later whether the fullScreen option survived.
  if (verify) TimerDXDrawCheck->setEnabled(true);
}

void DisplayModes::LeaveFullScreen() {
  display::DisplaySurface& surface = m_parts.DXDraw1;
  // The surface is finalized before and after its options go back to the desktop size with
  // fullScreen off. That cleared option is what TimerDXDrawCheck reads as a failed switch.
  surface.Finalize();
  m_state.fullScreenState = false;
  surface.displayWidth = m_state.savedDesktopWidth;
  surface.displayHeight = m_state.savedDesktopHeight;
  surface.displayBitCount = 32;
  surface.options.fullScreen = false;
  surface.SendToBack();
  surface.Finalize();

  m_parts.window.setBorderStyle(FormWindow::BorderStyle::Single);
  m_parts.window.setStayOnTop(false);
  m_parts.window.moveTo(QPoint(m_state.savedWindowLeft, m_state.savedWindowTop));
  // From the first return on, windowed mode and later full screens use the narrow size.
  m_state.windowedWidth = kNarrowWidth;
  m_state.windowedHeight = kMovieHeight;
  SetClientSize(m_state.windowedWidth, m_state.windowedHeight);
  m_parts.window.restorePlacement();
  tmrUserActivity->setEnabled(false);
  m_parts.window.restorePlacement();  // consumed by the first: no effect
  if (!WideDesktop()) SetClientSize(kNarrowWidth, kMovieHeight);
  // Re-centres a second later, after the border and the size have taken effect.
  TimerCheckPositions->setInterval(1000);
  TimerCheckPositions->setEnabled(true);
}

void DisplayModes::Timer1Timer() {
  // This is the delayed switch that FirstShowLayout and FullScreenCommand ask for. It stops
  // itself, so it fires once per enabling.
  DisplaySwitch(true, true);
  TimerCheckPositions->setEnabled(true);
  Timer1->setEnabled(false);
}

void DisplayModes::TimerDXDrawCheckTimer() {
  SetFlashGeometry(QRect(0, m_flashRect.top(), m_flashRect.width(), m_flashRect.height()));
  TimerDXDrawCheck->setEnabled(false);
  // The option is gone only when the switch fell back to windowed mode.
  if (m_parts.DXDraw1.options.fullScreen) {
    m_sender.Send(CheckFullScreenRequest(true));
  } else {
    m_sender.Send(CheckFullScreenRequest(false));
    DisplaySwitch(false, false);
  }
}

void DisplayModes::TimerCheckPositionsTimer() {
  if (!WideDesktop()) SetClientSize(kNarrowWidth, kMovieHeight);
  FlashCentring();
  CentreOnScreen();
  TimerSetWidth->setEnabled(true);
  TimerCheckPositions->setEnabled(false);
  // A press at the control's corner gives the movie the keyboard focus.
  m_parts.flash.pressLeftButtonAt(QPoint(0, 0));
  // The interval returns to one second, so a later enabling waits that long even after
  // FirstShowLayout's 500 ms.
  TimerCheckPositions->setInterval(1000);
}

void DisplayModes::TimerSetWidthTimer() {
  m_sender.Send(
      bridge::BuildInvokeRequest("setWidth", QString::number(m_parts.window.clientSize().width())));
  TimerSetWidth->setEnabled(false);
}

// Runs every 20 s while enabled, which EnterFullScreen turns on and LeaveFullScreen turns off.
void DisplayModes::tmrUserActivityTimer() { m_parts.shell.simulateUserActivity(); }

void DisplayModes::FullScreenCommand(const QString& param) {
  // In windowed state the param is ignored. Full screen is set now, and Timer1 switches 100 ms
  // later.
  if (!m_state.fullScreenState) {
    m_state.fullScreenState = true;
    if (!m_state.windowDoesNotFit) DesktopSizeRefresh();
    Timer1->setEnabled(true);
    return;
  }

  // Whether windowed mode fits, in the command's own terms: a high-DPI screen needs room for
  // the windowed size scaled up, and only desktops of 801 lines or more qualify.
  const int desktopWidth = m_state.savedDesktopWidth;
  const int desktopHeight = m_state.savedDesktopHeight;
  if (desktopWidth < kMovieWidth) {
    m_state.windowedWidth = kNarrowWidth;
    m_state.windowedHeight = kMovieHeight;
  }
  double width = m_state.windowedWidth;
  double height = m_state.windowedHeight;
  // At 144 dots per inch the factor is 1.5, so a 1366x768 windowed size is tested as about
  // 911x512.
  if (m_state.screenDotsPerInch > 96) {
    width /= m_state.screenDotsPerInch / 96.0;
    height /= m_state.screenDotsPerInch / 96.0;
  }
  // Failing this test falls back to 1024x768. A 1366x768 desktop always fails the 801-line rule.
  if (!(desktopWidth > width && desktopHeight > height + TaskbarHeight() && desktopHeight >= 801)) {
    m_state.windowedWidth = kNarrowWidth;
    m_state.windowedHeight = kMovieHeight;
  }
  const bool fits = desktopWidth > m_state.windowedWidth &&
                    desktopHeight >= m_state.windowedHeight && desktopHeight >= 801;

  // With checkFullScreen false the window always leaves full screen. Otherwise a screen that does
  // not fit stays in full screen, and only param "true" brings the request and the message box.
  if (fits || !m_checkFullScreen) {
    m_state.fullScreenState = false;
    DisplaySwitch(false, true);
    CentreOnScreen();
  } else if (param == "true") {
    m_sender.Send(CheckFullScreenRequest(true));
    // Full screen again once the player has read it, as the box's own order has it; the movie
    // already knows.
    m_parts.shell.tell(
        "Sorry, windowed mode is not supported with your screen resolution or desktop settings",
        [this] { DisplaySwitch(true, true); });
  }
}

void DisplayModes::GiveDesktopModeBack() {
  Timer1->setEnabled(false);
  TimerDXDrawCheck->setEnabled(false);
  if (!m_state.fullScreenState) return;
  // LeaveFullScreen narrows the windowed size, so saving and restoring it keeps 1366x768 for a
  // later full screen.
  const QSize windowed(m_state.windowedWidth, m_state.windowedHeight);
  LeaveFullScreen();
  m_state.windowedWidth = windowed.width();
  m_state.windowedHeight = windowed.height();
}

}  // namespace app
