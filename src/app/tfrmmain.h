#pragma once

#include <QRect>
#include <QString>
#include <memory>

#include "app/main_window_services.h"
#include "app/main_window_state.h"
#include "app/save_store.h"
#include "app/timer.h"
#include "bridge/host_call_sender.h"
#include "bridge/tshockwaveflashex.h"

namespace flash {
class FlashObject;
}
namespace display {
class DisplaySurface;
}
namespace media {
class Speech;
}
namespace bridge {
class ProtocolTrace;
struct MovieCommand;
}  // namespace bridge

namespace app {

/// What the start-up learned, as the main window reads it.
struct StartupValues;

/// Everything the main window is built from.
struct MainWindowParts {
  FormWindow& window;
  flash::FlashObject& flash;
  display::DisplaySurface& DXDraw1;
  Screen& screen;
  Shell& shell;
  SaveStore& saves;
  TimerFactory timers;
  media::Speech* speech = nullptr;  // none: texts are not spoken
  QString executableFolder;         // the movie "data" lies here
  bridge::ProtocolTrace* trace = nullptr;
};

/// The main window's logic: its state, its timers, the embedded Flash object and the
/// handlers of the window's life (creation, first show, close, exit).
///
/// Every call into the movie goes through Send(); nothing is sent once closing is set. The
/// handlers never end the process in the middle of a movie call: exits go through the
/// shell, which the real program carries out at once.
class TfrmMain {
 public:
  TfrmMain(MainWindowParts parts, const StartupValues& startup);
  ~TfrmMain();
  TfrmMain(const TfrmMain&) = delete;
  TfrmMain& operator=(const TfrmMain&) = delete;

  /// Creation: screen facts, save folder and its first files, the movie, the start calls.
  void FormCreate();
  /// Every time the window becomes visible; works only the first time.
  void FormShow();
  /// Every attempt to close; returns whether the window may close now.
  bool FormCloseQuery();
  /// The window really closes.
  void FormClose();

  /// The host-call sender: the one way into the movie.
  void Send(const QString& request);

  /// The window became or stopped being the desktop's foreground window.
  void ActivationChange();
  /// A system command for the window, such as the title bar's minimise (0xF020).
  void WMSysCommand(int command);
  /// Keys, seen before the Flash object sees them (Qt::Key, modifier bits).
  void FormKeyDown(int key, std::uint8_t shift);
  void FormKeyUp(int key, std::uint8_t shift);

  /// Switches between windowed mode and full screen, optionally verified a second later.
  void DisplaySwitch(bool toFullScreen, bool verify);
  /// The current screen size becomes the saved desktop size.
  void DesktopSizeRefresh();
  /// The panel's height as the window's decisions count it.
  int TaskbarHeight() const;
  /// Whether windowed mode fits the saved desktop with its panel.
  bool WindowedFit() const;
  /// Whether the saved desktop is at least as wide as the movie.
  bool WideDesktop() const;

  /// Where the Flash object sits in the client area.
  QRect FlashGeometry() const { return m_flashRect; }

  const MainWindowState& state() const { return m_state; }
  MainWindowState& state() { return m_state; }
  bridge::TShockwaveFlashEx& ShockwaveFlashEx1() { return m_shockwaveFlash; }

  // The window's timers, by their names. Those whose handlers belong to display modes and
  // focus handling are created here and get their handlers there.
  std::unique_ptr<Timer> Timer1;               // 100 ms: delayed switch to full screen
  std::unique_ptr<Timer> Timer2;               // 1 s
  std::unique_ptr<Timer> Timer3;               // 1 s, once
  std::unique_ptr<Timer> tmrUserActivity;      // 20 s
  std::unique_ptr<Timer> TimerExit;            // 5 s: forced exit after the first close attempt
  std::unique_ptr<Timer> TimerCheckPositions;  // 1 s
  std::unique_ptr<Timer> TimerSetWidth;        // 10 ms
  std::unique_ptr<Timer> TimerDXDrawCheck;     // 1 s
  std::unique_ptr<Timer> TimerRecentRestart;   // 30 s after the movie was started again

 private:
  void TimerExitTimer();
  void Timer1Timer();
  void TimerDXDrawCheckTimer();
  void TimerCheckPositionsTimer();
  void TimerSetWidthTimer();
  void Timer2Timer();
  void Timer3Timer();
  void tmrUserActivityTimer();
  void ExitRoutine();
  void SendStartCalls();
  void FlashFailure(flash::FlashObject::Failure failure);
  void RestartMovie();
  void ShockwaveFlashEx1FlashCall(const QString& request);
  void RunCommand(const bridge::MovieCommand& command);
  void FullScreenCommand(const QString& param);
  void FirstShowLayout();
  void FlashCentring();
  void EnterFullScreen(bool verify);
  void LeaveFullScreen();
  void SetClientSize(int width, int height);
  void SetFlashGeometry(const QRect& rect);
  void CentreOnScreen();
  std::unique_ptr<Timer> MakeTimer(int intervalMs, bool enabled);

  MainWindowParts m_parts;
  const StartupValues& m_startup;
  MainWindowState m_state;
  QRect m_flashRect{-5, -5, 780, 567};
  bridge::TShockwaveFlashEx m_shockwaveFlash;
  bridge::HostCallSender m_sender;
};

}  // namespace app
