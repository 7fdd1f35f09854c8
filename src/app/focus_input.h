#pragma once

#include <cstdint>
#include <memory>

#include "app/main_window_services.h"
#include "app/main_window_state.h"
#include "app/timer.h"

namespace bridge {
class HostCallSender;
}

namespace app {

class DisplayModes;

/// The main window's focus and keys: the movie pauses when the window loses the foreground or
/// is minimised and resumes when it comes back, hears Escape once per press and Alt+Enter on
/// its release. While minimised, the engine is suspended as well: after the movie heard its
/// pause, and until before it hears the unpause. Owned by TfrmMain, whose state it shares.
class FocusInput {
 public:
  /// `parts`, `state`, `sender` and `display` must outlive this.
  FocusInput(MainWindowParts& parts, MainWindowState& state, bridge::HostCallSender& sender,
             DisplayModes& display);
  FocusInput(const FocusInput&) = delete;
  FocusInput& operator=(const FocusInput&) = delete;

  /// The window became or stopped being the desktop's foreground window.
  void ActivationChange();
  /// A system command for the window, such as the title bar's minimise (0xF020).
  void WMSysCommand(int command);
  /// The window shows again after it was minimised, whether it has the foreground or not.
  void WindowRestored();
  /// Keys, seen before the Flash object sees them (Qt::Key, modifier bits).
  void FormKeyDown(int key, std::uint8_t shift);
  void FormKeyUp(int key, std::uint8_t shift);

  std::unique_ptr<Timer> Timer2;  // 1 s: a pause, once per run, when the window is minimised
  std::unique_ptr<Timer> Timer3;  // 1 s, once

 private:
  void Timer2Timer();
  void Timer3Timer();

  MainWindowParts& m_parts;
  MainWindowState& m_state;
  bridge::HostCallSender& m_sender;
  DisplayModes& m_display;
};

}  // namespace app
