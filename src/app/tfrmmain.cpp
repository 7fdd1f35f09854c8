#include "app/tfrmmain.h"

#include <QDir>
#include <QFileInfo>
#include <QRect>
#include <QUrl>
#include <cstdio>

#include "app/config_file.h"
#include "app/startup_values.h"
#include "bridge/invoke/invoke_request.h"
#include "media/speech.h"
#include "platform/display/display_surface.h"
#include "platform/flash/flash_object.h"
#include "storage/save_file.h"
#include "storage/save_folder.h"

namespace app {
namespace {

constexpr int kMovieWidth = 1366;
constexpr int kMovieHeight = 768;
constexpr int kNarrowWidth = 1024;  // the movie's other size, for desktops narrower than it
constexpr int kNoScale = 3;
// A movie that stops again this soon after it was started again would only stop once more.
constexpr int kRecentRestartMs = 30000;

constexpr char kEngineStoppedQuestion[] = "The game stopped unexpectedly. Start it again?";
constexpr char kEngineStoppedAgain[] = "The game stopped unexpectedly again and will now close.";
constexpr char kMovieNotLoaded[] = "The game could not be loaded and will now close.";

QString CheckFullScreenRequest(bool fullScreen) {
  return bridge::BuildInvokeRequest("checkFullScreen", fullScreen ? "true" : "false");
}

// Only web pages are handed to the browser: an address from the movie never names a local
// program or file to open.
bool IsWebAddress(const QString& address) {
  const QUrl url(address, QUrl::StrictMode);
  const QString scheme = url.scheme().toLower();
  return url.isValid() && (scheme == "http" || scheme == "https") && !url.host().isEmpty();
}

}  // namespace

TfrmMain::TfrmMain(MainWindowParts parts, const StartupValues& startup)
    : m_parts(std::move(parts)),
      m_startup(startup),
      m_shockwaveFlash(m_parts.flash, m_parts.trace),
      m_sender(m_shockwaveFlash, &m_state.closing) {
  Timer1 = MakeTimer(100, false);
  Timer2 = MakeTimer(1000, true);
  Timer3 = MakeTimer(1000, true);
  TimerCheckFullScreen = MakeTimer(200, false);
  tmrUserActivity = MakeTimer(20000, false);
  TimerExit = MakeTimer(5000, false);
  TimerCheckPositions = MakeTimer(1000, false);
  TimerSetWidth = MakeTimer(10, false);
  TimerDXDrawCheck = MakeTimer(1000, false);
  TimerSetBorder = MakeTimer(2000, false);
  TimerRecentRestart = MakeTimer(kRecentRestartMs, false);
  TimerExit->OnTimer = [this] { TimerExitTimer(); };
  Timer1->OnTimer = [this] { Timer1Timer(); };
  TimerDXDrawCheck->OnTimer = [this] { TimerDXDrawCheckTimer(); };
  TimerCheckPositions->OnTimer = [this] { TimerCheckPositionsTimer(); };
  TimerSetWidth->OnTimer = [this] { TimerSetWidthTimer(); };
  Timer2->OnTimer = [this] { Timer2Timer(); };
  Timer3->OnTimer = [this] { Timer3Timer(); };
  tmrUserActivity->OnTimer = [this] { tmrUserActivityTimer(); };
  TimerRecentRestart->OnTimer = [this] { TimerRecentRestart->setEnabled(false); };
  m_shockwaveFlash.OnKeyDown = [this](int key, std::uint8_t shift) { FormKeyDown(key, shift); };
  m_shockwaveFlash.OnKeyUp = [this](int key, std::uint8_t shift) { FormKeyUp(key, shift); };
  m_shockwaveFlash.OnFlashCall = [this](const QString& request) {
    ShockwaveFlashEx1FlashCall(request);
  };
  m_parts.flash.setFailureHandler(
      [this](flash::FlashObject::Failure failure) { FlashFailure(failure); });
}

TfrmMain::~TfrmMain() { m_parts.flash.setFailureHandler({}); }

std::unique_ptr<Timer> TfrmMain::MakeTimer(int intervalMs, bool enabled) {
  std::unique_ptr<Timer> timer = m_parts.timers();
  timer->setInterval(intervalMs);
  timer->setEnabled(enabled);
  return timer;
}

void TfrmMain::Send(const QString& request) { m_sender.Send(request); }

void TfrmMain::FormCreate() {
  m_state.screenDotsPerInch = m_parts.screen.dotsPerInch();
  const QSize screen = m_parts.screen.size();
  m_state.savedDesktopWidth = static_cast<std::uint16_t>(screen.width());
  m_state.savedDesktopHeight = static_cast<std::uint16_t>(screen.height());
  m_state.windowedWidth = kMovieWidth;
  m_state.windowedHeight = kMovieHeight;
  m_state.fullScreenWidth = m_state.savedDesktopWidth < kMovieWidth ? 1024 : kMovieWidth;
  m_state.fullScreenHeight = kMovieHeight;
  m_state.escapeArmed = true;
  m_state.minimisePauseLatch = false;

  // The screen saver cannot interrupt the game, nor the context-menu key, while it runs.
  m_parts.shell.inhibitScreenSaver();
  m_parts.shell.grabMenuKey();
  m_fisHotKey = std::make_unique<TfisHotKey>();
  m_fisHotKey->OnHotKey = [] {};

  const QString movie = QDir(m_parts.executableFolder).filePath("data");
  if (QFileInfo(movie).isFile())
    m_parts.flash.setMovie(movie);
  else
    m_state.closeAllowed = true;  // no movie to ask at shutdown

  m_state.saveFolder = storage::MakeSaveFolder(m_parts.dataFolder, m_startup.gameFolderName);
  m_parts.flash.allowFolder(m_state.saveFolder);
  storage::CreatePlayersIfMissing(m_state.saveFolder);
  SendStartCalls();

  m_shockwaveFlash.OnRightClick = [this] { Send(bridge::RightClickRequest()); };
}

// What the movie hears first each time it starts.
void TfrmMain::SendStartCalls() {
  // A proper file URL, escaped for the request: the movie appends file names to it, and
  // the folder's path may hold any character.
  Send(bridge::BuildInvokeRequest("setAppPath",
                                  bridge::EscapeText(bridge::FileUrl(m_state.saveFolder))));
  Send(bridge::BuildInvokeRequest("useCheats", m_startup.cheats ? "true" : "false"));
  if (const auto options = storage::OptionsAtCreation(m_state.saveFolder))
    Send(bridge::BuildInvokeRequest("setOptions", *options));
}

void TfrmMain::FormShow() {
  if (m_state.shown) return;
  SetFlashGeometry(QRect(m_flashRect.topLeft(), QSize(kMovieWidth, m_flashRect.height())));
  m_parts.flash.setScaleMode(kNoScale);

  m_parts.window.setCaption(QString());
  const QString title =
      ReadConfigValue(QDir(m_parts.executableFolder).filePath("CONFIG/application.ini"), u"title");
  if (!title.isEmpty()) {
    m_parts.window.setApplicationTitle(title);
    m_parts.window.setCaption(title);
  }

  if (m_state.savedDesktopWidth <= 800 || m_state.savedDesktopHeight < 768) {
    m_parts.flash.destroy();
    m_parts.shell.showMessage("Sorry, game does not support your resolution");
    m_parts.shell.exitProcess(0);
    return;
  }
  m_state.shown = true;
  FirstShowLayout();
}

void TfrmMain::FirstShowLayout() {
  if (!WindowedFit()) m_state.windowDoesNotFit = true;
  m_state.fullScreenPreference = false;
  m_state.fullScreenState = false;
  m_parts.window.setBorderStyle(FormWindow::BorderStyle::Single);
  m_parts.window.setStayOnTop(false);
  if (WideDesktop())
    SetClientSize(m_state.windowedWidth, m_state.windowedHeight);
  else
    SetClientSize(kNarrowWidth, kMovieHeight);

  if (!WindowedFit() && m_startup.checkFullScreen) m_state.fullScreenPreference = true;
  if (m_state.fullScreenPreference) {
    m_parts.window.moveTo(QPoint(0, 0));
    Send(CheckFullScreenRequest(true));
    Timer1->setEnabled(true);
  }
  const QSize client = m_parts.window.clientSize();
  SetFlashGeometry(QRect(QPoint(0, 0), client));
  TimerCheckPositions->setInterval(500);
  FlashCentring();
  TimerCheckPositions->setEnabled(true);
  SetClientSize(m_parts.window.clientSize().width(), kMovieHeight);
}

bool TfrmMain::WideDesktop() const { return m_state.savedDesktopWidth >= kMovieWidth; }

int TfrmMain::TaskbarHeight() const { return m_parts.screen.panelHeight(); }

bool TfrmMain::WindowedFit() const {
  const bool smallDesktop = m_state.savedDesktopHeight <= 800;
  return m_state.savedDesktopWidth > m_state.windowedWidth &&
         TaskbarHeight() + m_state.windowedHeight < m_state.savedDesktopHeight && !smallDesktop;
}

void TfrmMain::DesktopSizeRefresh() {
  const QSize screen = m_parts.screen.size();
  m_state.savedDesktopWidth = static_cast<std::uint16_t>(screen.width());
  m_state.savedDesktopHeight = static_cast<std::uint16_t>(screen.height());
}

void TfrmMain::SetClientSize(int width, int height) {
  m_parts.window.setClientSize(QSize(width, height));
}

void TfrmMain::SetFlashGeometry(const QRect& rect) {
  m_flashRect = rect;
  m_parts.flash.setGeometry(rect);
}

// Keeps the movie in the middle of the client area; the control may be wider than it.
void TfrmMain::FlashCentring() {
  if (!WideDesktop()) SetClientSize(kNarrowWidth, kMovieHeight);
  const int clientWidth = m_parts.window.clientSize().width();
  QRect flash = m_flashRect;
  flash.moveLeft(clientWidth != flash.width() ? (clientWidth - flash.width()) / 2 : 0);
  SetFlashGeometry(flash);
}

void TfrmMain::CentreOnScreen() {
  const QSize screen = m_parts.screen.size();
  const QSize frame = m_parts.window.frameSize();
  m_parts.window.moveTo(
      QPoint(screen.width() / 2 - frame.width() / 2, screen.height() / 2 - frame.height() / 2));
}

void TfrmMain::DisplaySwitch(bool toFullScreen, bool verify) {
  if (toFullScreen)
    EnterFullScreen(verify);
  else
    LeaveFullScreen();
}

void TfrmMain::EnterFullScreen(bool verify) {
  display::DisplaySurface& surface = m_parts.DXDraw1;
  m_state.fullScreenState = true;
  tmrUserActivity->setEnabled(true);
  surface.Finalize();
  m_parts.window.savePlacement();
  m_state.savedWindowLeft = m_parts.window.position().x();
  m_state.savedWindowTop = m_parts.window.position().y();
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
  for (const QSize& mode : attempts) {
    m_state.fullScreenWidth = mode.width();
    m_state.fullScreenHeight = mode.height();
    surface.displayWidth = mode.width();
    surface.displayHeight = mode.height();
    result = surface.Initialize();
    if (result != display::DisplaySurface::InitResult::Refused) break;
  }
  if (result == display::DisplaySurface::InitResult::Error) {
    m_parts.window.setCaption("sdfdsf");
  } else if (result == display::DisplaySurface::InitResult::Refused) {
    const QSize screen = m_parts.screen.size();
    if (screen.width() < screen.height()) {
      surface.displayWidth = kMovieHeight;
      surface.displayHeight = kNarrowWidth;
    } else {
      DisplaySwitch(false, true);
      Send(CheckFullScreenRequest(false));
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
  if (verify) TimerDXDrawCheck->setEnabled(true);
}

void TfrmMain::LeaveFullScreen() {
  display::DisplaySurface& surface = m_parts.DXDraw1;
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
  TimerCheckPositions->setInterval(1000);
  TimerCheckPositions->setEnabled(true);
}

void TfrmMain::Timer1Timer() {
  DisplaySwitch(true, true);
  TimerCheckPositions->setEnabled(true);
  Timer1->setEnabled(false);
}

void TfrmMain::TimerDXDrawCheckTimer() {
  SetFlashGeometry(QRect(0, m_flashRect.top(), m_flashRect.width(), m_flashRect.height()));
  TimerDXDrawCheck->setEnabled(false);
  // The option is gone only when the switch fell back to windowed mode.
  if (m_parts.DXDraw1.options.fullScreen) {
    Send(CheckFullScreenRequest(true));
  } else {
    Send(CheckFullScreenRequest(false));
    DisplaySwitch(false, false);
  }
}

void TfrmMain::TimerCheckPositionsTimer() {
  if (!WideDesktop()) SetClientSize(kNarrowWidth, kMovieHeight);
  FlashCentring();
  CentreOnScreen();
  TimerSetWidth->setEnabled(true);
  TimerCheckPositions->setEnabled(false);
  // A press at the control's corner gives the movie the keyboard focus.
  m_parts.flash.pressLeftButtonAt(QPoint(0, 0));
  TimerCheckPositions->setInterval(1000);
}

void TfrmMain::TimerSetWidthTimer() {
  Send(
      bridge::BuildInvokeRequest("setWidth", QString::number(m_parts.window.clientSize().width())));
  TimerSetWidth->setEnabled(false);
}

void TfrmMain::ActivationChange() {
  if (!m_parts.window.isForeground()) {
    Send(bridge::BuildInvokeRequest("externalPause", "\"pause\""));
    if (m_parts.window.windowState() != FormWindow::WindowState::Normal &&
        m_state.fullScreenPreference)
      DesktopSizeRefresh();
    if (m_state.fullScreenState) m_parts.window.setWindowState(FormWindow::WindowState::Minimised);
    m_parts.window.setTopmostBand(false);
    m_parts.window.sendToBottom();
    tmrUserActivity->setEnabled(false);
    return;
  }
  SetClientSize(m_parts.window.clientSize().width(), kMovieHeight);
  SetFlashGeometry(QRect(m_flashRect.left(), 0, m_flashRect.width(), kMovieHeight));
  m_parts.window.takeFocus();
  Send(bridge::BuildInvokeRequest("externalUnPause", "\"unpause\""));
  m_parts.window.setWindowState(FormWindow::WindowState::Normal);
  m_parts.window.bringApplicationToFront();
  m_parts.window.setTopmostBand(true);
  m_parts.window.takeFocus();
  SetFlashGeometry(QRect(m_flashRect.left(), 0, m_flashRect.width(), m_flashRect.height()));
  if (m_state.fullScreenState) tmrUserActivity->setEnabled(true);
}

void TfrmMain::WMSysCommand(int command) {
  constexpr int kMinimise = 0xF020;
  if (command == kMinimise) Send(bridge::BuildInvokeRequest("externalPause", "\"pause\""));
}

void TfrmMain::FormKeyDown(int key, std::uint8_t) {
  // Auto-repeat of a held Escape sends nothing more until the key is released.
  if (m_state.escapeArmed && key == Qt::Key_Escape) {
    Send(bridge::BuildInvokeRequest("externalEscape", "\"escape\""));
    m_state.escapeArmed = false;
  }
}

void TfrmMain::FormKeyUp(int key, std::uint8_t shift) {
  if (key == Qt::Key_Escape) m_state.escapeArmed = true;
  const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
  if ((shift & flash::InputMessage::kAlt) && enter)
    Send(bridge::BuildInvokeRequest("externalEscape", "fs"));
}

void TfrmMain::Timer2Timer() {
  if (m_parts.window.windowState() == FormWindow::WindowState::Minimised &&
      !m_state.minimisePauseLatch) {
    RestoreDesktopLayout();
    Send(bridge::BuildInvokeRequest("externalPause", "\"pause\""));
    m_state.minimisePauseLatch = true;
  }
}

void TfrmMain::Timer3Timer() {
  RestoreDesktopLayout();
  Timer3->setEnabled(false);
}

void TfrmMain::tmrUserActivityTimer() { m_parts.shell.simulateUserActivity(); }

void TfrmMain::RestoreDesktopLayout() {
  // The lists of other windows' placements and of icon positions are kept for the layout
  // restore, but nothing ever records into them, so there is nothing to put back.
  if (m_savedWindowPlacements.empty() && m_savedIconPositions.empty()) return;
}

bool TfrmMain::FormCloseQuery() {
  if (m_state.engineStopped) return true;  // no movie to ask
  const bool canClose = m_state.closeAllowed;
  if (!m_state.exitRequested && !m_state.closeAllowed) {
    m_state.exitRequested = true;
    Send(bridge::BuildInvokeRequest("externalExit", "\"exit\""));
  }
  TimerExit->setEnabled(true);  // already running: the five seconds count from the first try
  return canClose;
}

void TfrmMain::FormClose() {
  m_state.closing = true;
  ExitRoutine();
}

void TfrmMain::TimerExitTimer() {
  ExitRoutine();
  m_parts.shell.exitProcess(0);
}

void TfrmMain::ExitRoutine() {
  m_parts.shell.releaseMenuKey();
  m_parts.shell.releaseScreenSaver();
  if (m_state.surveyAddress.isEmpty()) return;
  m_parts.flash.destroy();
  if (IsWebAddress(m_state.surveyAddress)) m_parts.shell.openUrl(m_state.surveyAddress);
  m_parts.shell.exitProcess(0);
}

// A failed movie leaves a black window, perhaps in a display mode that is not the desktop's.
// The desktop gets its mode back and the player is told; after a crash the player may start
// the game again. Saves stay as the movie last wrote them.
void TfrmMain::FlashFailure(flash::FlashObject::Failure failure) {
  if (m_state.closing || m_state.engineStopped) return;
  m_state.engineStopped = true;
  Timer1->setEnabled(false);
  TimerDXDrawCheck->setEnabled(false);
  if (m_state.fullScreenState) {
    // Not a return the player chose: a later start keeps the windowed size it had.
    const QSize windowed(m_state.windowedWidth, m_state.windowedHeight);
    LeaveFullScreen();
    m_state.windowedWidth = windowed.width();
    m_state.windowedHeight = windowed.height();
  }
  m_parts.window.bringApplicationToFront();
  // The forced exit: the exit routine, then the process ends with 0.
  const auto exit = [this] { TimerExitTimer(); };
  if (m_state.exitRequested) {
    exit();  // the player was leaving anyway
  } else if (failure == flash::FlashObject::Failure::MovieNotLoaded) {
    m_parts.shell.tell(kMovieNotLoaded, exit);
  } else if (TimerRecentRestart->enabled()) {
    m_parts.shell.tell(kEngineStoppedAgain, exit);
  } else {
    m_parts.shell.ask(kEngineStoppedQuestion, [this, exit](bool again) {
      if (again)
        RestartMovie();
      else
        exit();
    });
  }
}

// The game starts again as it did when the program started: the start calls, and the layout
// of the first show, full screen if that chose it.
void TfrmMain::RestartMovie() {
  m_state.engineStopped = false;
  m_state.escapeArmed = true;
  m_parts.flash.restart();
  SendStartCalls();
  TimerRecentRestart->setEnabled(true);
  FirstShowLayout();
}

void TfrmMain::ShockwaveFlashEx1FlashCall(const QString& request) {
  m_requestQueue.push_back(bridge::TFlashRequest{request});
  DispatchStep();
}

// Handles the request at the head of the queue. Whatever fails ends the request: nothing is
// shown, and the movie's call returns no value either way. A request beyond the limits of the
// general form leaves a line on standard error, since no real movie sends one.
void TfrmMain::DispatchStep() {
  if (m_requestQueue.empty()) return;
  const bridge::TFlashRequest record = std::move(m_requestQueue.front());
  m_requestQueue.pop_front();

  if (const auto argument = bridge::FastFormArgument(record.request)) {
    RunCommand("data", *argument);
    return;
  }
  const bridge::CommandLoad load = bridge::LoadCommandDocument(record.request, &xmlDoc);
  if (const QString refusal = bridge::LimitRefusal(load); !refusal.isEmpty()) {
    std::fprintf(stderr, "vorn: dropped a command request of %lld characters: %s\n",
                 static_cast<long long>(record.request.size()), qPrintable(refusal));
  }
  if (load != bridge::CommandLoad::Loaded) return;
  RunCommand(bridge::CommandName(xmlDoc), QString());
}

void TfrmMain::RunCommand(const QString& name, const QString& dataArgument) {
  const auto attribute = [this](const QString& key) {
    return bridge::CommandAttribute(xmlDoc, key);
  };
  if (name == "data") {
    // Only the fast form carries a file name; a general-form "data" names none, and would
    // write over the save folder itself.
    if (dataArgument.isNull()) return;
    storage::WriteSaveFile(m_state.saveFolder, bridge::DataFileName(dataArgument), dataArgument);
  } else if (name == "delete") {
    storage::DeleteSaveFile(m_state.saveFolder, attribute("fileName"));
  } else if (name == "beforeLoad") {
    TimerSetWidth->setEnabled(true);
  } else if (name == "stopPlay" || name == "playSound" || name == "music") {
    // The movie plays its own sound; these ask nothing of the host.
  } else if (name == "exit") {
    m_state.closeAllowed = true;
    m_parts.window.hide();
    m_parts.window.close();
  } else if (name == "setSurveyURL") {
    m_state.surveyAddress = attribute("param");
  } else if (name == "speech") {
    if (m_parts.speech) m_parts.speech->Speak(attribute("param"));
  } else if (name == "fullscreen") {
    FullScreenCommand(attribute("param"));
  }
}

void TfrmMain::FullScreenCommand(const QString& param) {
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
  if (m_state.screenDotsPerInch > 96) {
    width /= m_state.screenDotsPerInch / 96.0;
    height /= m_state.screenDotsPerInch / 96.0;
  }
  if (!(desktopWidth > width && desktopHeight > height + TaskbarHeight() && desktopHeight >= 801)) {
    m_state.windowedWidth = kNarrowWidth;
    m_state.windowedHeight = kMovieHeight;
  }
  const bool fits = desktopWidth > m_state.windowedWidth &&
                    desktopHeight >= m_state.windowedHeight && desktopHeight >= 801;

  if (fits || !m_startup.checkFullScreen) {
    m_state.fullScreenState = false;
    DisplaySwitch(false, true);
    CentreOnScreen();
  } else if (param == "true") {
    Send(CheckFullScreenRequest(true));
    m_parts.shell.showMessage(
        "Sorry, windowed mode is not supported with your screen resolution or desktop settings");
    DisplaySwitch(true, true);
  }
}

}  // namespace app
