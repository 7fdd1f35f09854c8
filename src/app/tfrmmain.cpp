#include "app/tfrmmain.h"

#include <QDir>
#include <QFileInfo>
#include <QRect>
#include <QUrl>

#include "app/startup_values.h"
#include "app/config_file.h"
#include "bridge/invoke_request.h"
#include "bridge/movie_command.h"
#include "platform/flash/flash_object.h"
#include "storage/save_folder.h"

namespace app {
namespace {

constexpr int kMovieWidth = 1366;
constexpr int kMovieHeight = 768;
constexpr int kNoScale = 3;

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
  TimerExit->OnTimer = [this] { TimerExitTimer(); };
  m_shockwaveFlash.OnFlashCall = [this](const QString& request) {
    ShockwaveFlashEx1FlashCall(request);
  };
}

TfrmMain::~TfrmMain() = default;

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

  const QString movie = QDir(m_parts.executableFolder).filePath("data");
  if (QFileInfo(movie).isFile())
    m_parts.flash.setMovie(movie);
  else
    m_state.closeAllowed = true;  // no movie to ask at shutdown

  m_state.saveFolder = storage::MakeSaveFolder(m_parts.dataFolder, m_startup.gameFolderName);
  m_parts.flash.allowFolder(m_state.saveFolder);
  storage::CreatePlayersIfMissing(m_state.saveFolder);

  // A proper file URL: the folder is absolute and starts with "/", so "file://" completes it.
  Send(bridge::BuildInvokeRequest("setAppPath", "file://" + m_state.saveFolder));
  Send(bridge::BuildInvokeRequest("useCheats", m_startup.cheats ? "true" : "false"));
  if (const auto options = storage::OptionsAtCreation(m_state.saveFolder))
    Send(bridge::BuildInvokeRequest("setOptions", *options));

  m_shockwaveFlash.OnRightClick = [this] { Send(bridge::RightClickRequest()); };
}

void TfrmMain::FormShow() {
  if (m_state.shown) return;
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

// The windowed layout: the client area holds the movie at its own size, or 1024 by 768 on a
// desktop narrower than the movie, with the movie centred; the window is centred on screen.
void TfrmMain::FirstShowLayout() {
  const int clientWidth = m_state.savedDesktopWidth < kMovieWidth ? 1024 : kMovieWidth;
  const QSize client(clientWidth, kMovieHeight);
  m_parts.window.setClientSize(client);
  m_parts.flash.setGeometry(
      QRect((clientWidth - kMovieWidth) / 2, 0, kMovieWidth, kMovieHeight));
  const QSize screen = m_parts.screen.size();
  const QSize frame = m_parts.window.frameSize();
  m_parts.window.moveTo(QPoint(screen.width() / 2 - frame.width() / 2,
                               screen.height() / 2 - frame.height() / 2));
}

bool TfrmMain::FormCloseQuery() {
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
  if (m_state.surveyAddress.isEmpty()) return;
  m_parts.flash.destroy();
  if (IsWebAddress(m_state.surveyAddress)) m_parts.shell.openUrl(m_state.surveyAddress);
  m_parts.shell.exitProcess(0);
}

void TfrmMain::ShockwaveFlashEx1FlashCall(const QString& request) {
  const auto command = bridge::ParseMovieCommand(request);
  if (!command) return;
  if (command->name == "exit") {
    m_state.closeAllowed = true;
    m_parts.window.hide();
    m_parts.window.close();
  } else if (command->name == "setSurveyURL") {
    m_state.surveyAddress = command->attribute("param");
  }
}

}  // namespace app
