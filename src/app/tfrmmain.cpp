#include "app/tfrmmain.h"

#include <QDir>
#include <QFileInfo>
#include <QUrl>

#include "app/save_store.h"
#include "app/startup_values.h"
#include "bridge/invoke/invoke_request.h"
#include "bridge/movie_command.h"
#include "common/log.h"
#include "media/speech.h"
#include "platform/flash/flash_object.h"

namespace app {
namespace {

constexpr vorn::LogChannel kLog{"app"};

// A movie that stops again this soon after it was started again would only stop once more.
constexpr int kRecentRestartMs = 30000;

constexpr char kEngineStoppedQuestion[] = "The game stopped unexpectedly. Start it again?";
constexpr char kEngineStoppedAgain[] = "The game stopped unexpectedly again and will now close.";
constexpr char kMovieNotLoaded[] = "The game could not be loaded and will now close.";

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
      m_sender(m_shockwaveFlash, &m_state.closing),
      m_display(m_parts, m_state, m_sender, m_startup.checkFullScreen),
      m_focus(m_parts, m_state, m_sender, m_display) {
  TimerExit = MakeTimer(m_parts.timers, 5000, false, [this] {
    kLog.Info(kExitForcedLine);
    TimerExitTimer();
  });
  TimerRecentRestart = MakeTimer(m_parts.timers, kRecentRestartMs, false,
                                 [this] { TimerRecentRestart->setEnabled(false); });
  m_shockwaveFlash.OnKeyDown = [this](int key, std::uint8_t shift) {
    m_focus.FormKeyDown(key, shift);
  };
  m_shockwaveFlash.OnKeyUp = [this](int key, std::uint8_t shift) { m_focus.FormKeyUp(key, shift); };
  m_shockwaveFlash.OnFlashCall = [this](const QString& request) {
    ShockwaveFlashEx1FlashCall(request);
  };
  m_parts.flash.setFailureHandler(
      [this](flash::FlashObject::Failure failure) { FlashFailure(failure); });
}

TfrmMain::~TfrmMain() { m_parts.flash.setFailureHandler({}); }

void TfrmMain::Send(const QString& request) { m_sender.Send(request); }

void TfrmMain::FormCreate() {
  m_state.screenDotsPerInch = m_parts.screen.dotsPerInch();
  m_display.TakeScreen();

  // The screen saver cannot interrupt the game, nor the context-menu key, while it runs.
  m_parts.shell.inhibitScreenSaver();
  m_parts.shell.grabMenuKey();

  const QString movie = QDir(m_parts.executableFolder).filePath("data");
  if (QFileInfo(movie).isFile())
    m_parts.flash.setMovie(movie);
  else
    m_state.closeAllowed = true;  // no movie to ask at shutdown

  m_state.saveFolder = m_parts.saves.MakeFolder(m_startup.config.saveDir);
  m_parts.flash.allowFolder(m_state.saveFolder);
  m_parts.saves.CreateDefaults(m_state.saveFolder);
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
  vorn::Error error;
  if (const auto options = m_parts.saves.OptionsText(m_state.saveFolder, &error))
    Send(bridge::BuildInvokeRequest("setOptions", *options));
  else
    kLog.Warning("the movie starts without its options: " + error.message());
}

void TfrmMain::FormShow() {
  if (m_state.shown) return;
  m_display.PrepareFirstShow();

  m_parts.window.setCaption(QString());
  if (const QString& title = m_startup.config.title; !title.isEmpty()) {
    m_parts.window.setApplicationTitle(title);
    m_parts.window.setCaption(title);
  }

  if (m_state.savedDesktopWidth <= 800 || m_state.savedDesktopHeight < 768) {
    m_parts.flash.destroy();
    // The program ends once the player has read it.
    m_parts.shell.tell("Sorry, game does not support your resolution",
                       [this] { m_parts.shell.exitProcess(0); });
    return;
  }
  m_state.shown = true;
  m_display.FirstShowLayout();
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
  if (IsWebAddress(m_state.surveyAddress))
    m_parts.shell.openUrl(m_state.surveyAddress);
  else
    kLog.Info(QStringLiteral("the survey address \"%1\" is not opened: it is not an http or "
                             "https address")
                  .arg(m_state.surveyAddress));
  m_parts.shell.exitProcess(0);
}

// A failed movie leaves a black window, perhaps in a display mode that is not the desktop's.
// The desktop gets its mode back and the player is told; after a crash the player may start
// the game again. Saves stay as the movie last wrote them.
void TfrmMain::FlashFailure(flash::FlashObject::Failure failure) {
  if (m_state.closing || m_state.engineStopped) return;
  m_state.engineStopped = true;
  m_display.GiveDesktopModeBack();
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
  m_display.FirstShowLayout();
}

// Whatever fails ends the request: nothing is shown, and the movie's call returns no value
// either way.
void TfrmMain::ShockwaveFlashEx1FlashCall(const QString& request) {
  const bridge::CommandRead read = bridge::ReadMovieCommand(request);
  if (read) {
    RunCommand(read.command);
    return;
  }
  const QString line = QStringLiteral("dropped a command request of %1 characters: %2")
                           .arg(request.size())
                           .arg(read.description());
  // No real movie sends a request beyond the limits: that one shows without VORN_LOG.
  if (read.beyondLimits())
    kLog.Warning(line);
  else
    kLog.Info(line);
}

void TfrmMain::RunCommand(const bridge::MovieCommand& command) {
  using Kind = bridge::MovieCommand::Kind;
  switch (command.kind) {
    case Kind::Data:
      if (vorn::Error error;
          !m_parts.saves.Write(m_state.saveFolder, command.fileName, command.text, &error))
        kLog.Warning(QStringLiteral("the save \"%1\" was not written: %2")
                         .arg(command.fileName, error.message()));
      break;
    case Kind::Delete:
      if (vorn::Error error; !m_parts.saves.Delete(m_state.saveFolder, command.fileName, &error))
        kLog.Warning(QStringLiteral("the save \"%1\" was not deleted: %2")
                         .arg(command.fileName, error.message()));
      break;
    case Kind::BeforeLoad:
      m_display.TimerSetWidth->setEnabled(true);
      break;
    case Kind::StopPlay:
    case Kind::PlaySound:
    case Kind::Music:
      break;  // the movie plays its own sound
    case Kind::Exit:
      m_state.closeAllowed = true;
      m_parts.window.hide();
      m_parts.window.close();
      break;
    case Kind::SetSurveyUrl:
      m_state.surveyAddress = command.param;
      break;
    case Kind::Speech:
      if (m_parts.speech) m_parts.speech->Speak(command.param);
      break;
    case Kind::FullScreen:
      m_display.FullScreenCommand(command.param);
      break;
    case Kind::Unknown:
      kLog.Info(QStringLiteral("dropped the command \"%1\": the host has no such command")
                    .arg(command.name));
      break;
  }
}

}  // namespace app
