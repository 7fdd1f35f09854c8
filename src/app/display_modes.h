#pragma once

#include <QRect>
#include <QString>
#include <memory>

#include "app/main_window_services.h"
#include "app/main_window_state.h"
#include "app/timer.h"

namespace bridge {
class HostCallSender;
}

namespace app {

/// The movie's size, and the narrower size it also plays at, for desktops narrower than it.
inline constexpr int kMovieWidth = 1366;
inline constexpr int kMovieHeight = 768;
inline constexpr int kNarrowWidth = 1024;

/// The main window's display modes: windowed mode or real full screen (a display mode of the
/// movie's size), the switch between them, and where the window and the movie sit. It decides
/// at the first show, and at the movie's "fullscreen" command. Owned by TfrmMain, whose state
/// it shares.
class DisplayModes {
 public:
  /// `parts`, `state` and `sender` must outlive this. `checkFullScreen` false: the first show
  /// never chooses full screen, and the movie's command always may leave it.
  DisplayModes(MainWindowParts& parts, MainWindowState& state, bridge::HostCallSender& sender,
               bool checkFullScreen);
  DisplayModes(const DisplayModes&) = delete;
  DisplayModes& operator=(const DisplayModes&) = delete;

  /// At creation: the screen's size becomes the saved desktop size, and the windowed and
  /// full-screen sizes start from it.
  void TakeScreen();
  /// Before the first show: the movie at its own width and pixel size, not scaled.
  void PrepareFirstShow();
  /// The layout of the first show, and of each start again: windowed, or full screen 100 ms
  /// later when windowed mode does not fit the desktop.
  void FirstShowLayout();
  /// Switches between windowed mode and full screen, optionally verified a second later.
  void DisplaySwitch(bool toFullScreen, bool verify);
  /// The movie's "fullscreen" command, with its param.
  void FullScreenCommand(const QString& param);
  /// After the movie failed: no switch pending, and the desktop's own display mode back, with
  /// the windowed size kept (not a return the player chose).
  void GiveDesktopModeBack();

  /// The current screen size becomes the saved desktop size.
  void DesktopSizeRefresh();
  void SetClientSize(int width, int height);
  /// Where the Flash object sits in the client area.
  QRect FlashGeometry() const { return m_flashRect; }
  void SetFlashGeometry(const QRect& rect);
  /// The panel's height as the window's decisions count it.
  int TaskbarHeight() const;
  /// Whether windowed mode fits the saved desktop with its panel.
  bool WindowedFit() const;
  /// Whether the saved desktop is at least as wide as the movie.
  bool WideDesktop() const;

  std::unique_ptr<Timer> Timer1;               // 100 ms: the delayed switch to full screen
  std::unique_ptr<Timer> tmrUserActivity;      // 20 s: keeps the desktop awake in full screen
  std::unique_ptr<Timer> TimerCheckPositions;  // 1 s: the window and the movie centred again
  std::unique_ptr<Timer> TimerSetWidth;        // 10 ms: the movie told the window's width
  std::unique_ptr<Timer> TimerDXDrawCheck;     // 1 s: whether the switch to full screen held

 private:
  void Timer1Timer();
  void tmrUserActivityTimer();
  void TimerCheckPositionsTimer();
  void TimerSetWidthTimer();
  void TimerDXDrawCheckTimer();
  void EnterFullScreen(bool verify);
  void LeaveFullScreen();
  void FlashCentring();
  void CentreOnScreen();

  MainWindowParts& m_parts;
  MainWindowState& m_state;
  bridge::HostCallSender& m_sender;
  const bool m_checkFullScreen;
  QRect m_flashRect{-5, -5, 780, 567};
};

}  // namespace app
