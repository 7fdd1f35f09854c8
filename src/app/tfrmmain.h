#pragma once

#include <QString>
#include <cstdint>
#include <memory>

#include "app/display_modes.h"
#include "app/focus_input.h"
#include "app/main_window_services.h"
#include "app/main_window_state.h"
#include "app/timer.h"
#include "bridge/host_call_sender.h"
#include "bridge/tshockwaveflashex.h"

namespace bridge {
struct MovieCommand;
}

namespace app {

/// What the log says when the movie has not closed the window five seconds after it was first
/// asked to, and the program ends without it.
inline constexpr char kExitForcedLine[] =
    "the movie did not close the window within five seconds of the first request: the program "
    "ends without it";

struct StartupValues;

/// The main window's logic: its life from creation to exit, the embedded Flash object and the
/// movie's commands. Display modes and focus and keys are parts of their own that it owns.
///
/// Every call into the movie goes through Send(); nothing is sent once closing is set. The
/// handlers never end the process in the middle of a movie call: exits go through the
/// shell, which the real program carries out at once.
class TfrmMain {
 public:
  /// `parts` and `startup` must outlive this.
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
  void ActivationChange() { m_focus.ActivationChange(); }
  /// A system command for the window, such as the title bar's minimise (0xF020).
  void WMSysCommand(int command) { m_focus.WMSysCommand(command); }
  /// The window shows again after it was minimised.
  void WindowRestored() { m_focus.WindowRestored(); }

  const MainWindowState& state() const { return m_state; }
  MainWindowState& state() { return m_state; }
  DisplayModes& displayModes() { return m_display; }
  FocusInput& focusInput() { return m_focus; }
  bridge::TShockwaveFlashEx& ShockwaveFlashEx1() { return m_shockwaveFlash; }

  std::unique_ptr<Timer> TimerExit;           // 5 s: forced exit after the first close attempt
  std::unique_ptr<Timer> TimerRecentRestart;  // 30 s after the movie was started again

 private:
  void TimerExitTimer();
  void ExitRoutine();
  void SendStartCalls();
  void FlashFailure(flash::FlashObject::Failure failure);
  void RestartMovie();
  void ShockwaveFlashEx1FlashCall(const QString& request);
  void RunCommand(const bridge::MovieCommand& command);

  MainWindowParts m_parts;
  const StartupValues& m_startup;
  MainWindowState m_state;
  bridge::TShockwaveFlashEx m_shockwaveFlash;
  bridge::HostCallSender m_sender;
  DisplayModes m_display;
  FocusInput m_focus;
};

}  // namespace app
