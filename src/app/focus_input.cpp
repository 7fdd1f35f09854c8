#include "app/focus_input.h"

#include <QtCore/qnamespace.h>

#include <QRect>

#include "app/display_modes.h"
#include "bridge/host_call_sender.h"
#include "bridge/invoke/invoke_request.h"
#include "platform/flash/flash_object.h"
#include "platform/flash/input_message.h"

namespace app {
namespace {

QString PauseRequest() { return bridge::BuildInvokeRequest("externalPause", "\"pause\""); }

}  // namespace

FocusInput::FocusInput(MainWindowParts& parts, MainWindowState& state,
                       bridge::HostCallSender& sender, DisplayModes& display)
    : m_parts(parts), m_state(state), m_sender(sender), m_display(display) {
  Timer2 = MakeTimer(m_parts.timers, 1000, true, [this] { Timer2Timer(); });
  Timer3 = MakeTimer(m_parts.timers, 1000, true, [this] { Timer3Timer(); });
}

void FocusInput::ActivationChange() {
  FormWindow& window = m_parts.window;
  if (!window.isForeground()) {
    m_sender.Send(PauseRequest());
    if (window.windowState() != FormWindow::WindowState::Normal && m_state.fullScreenPreference)
      m_display.DesktopSizeRefresh();
    if (m_state.fullScreenState) window.setWindowState(FormWindow::WindowState::Minimised);
    window.setTopmostBand(false);
    window.sendToBottom();
    m_display.tmrUserActivity->setEnabled(false);
    return;
  }
  m_display.SetClientSize(window.clientSize().width(), kMovieHeight);
  QRect flash = m_display.FlashGeometry();
  m_display.SetFlashGeometry(QRect(flash.left(), 0, flash.width(), kMovieHeight));
  window.takeFocus();
  m_parts.flash.setSuspended(false);
  m_sender.Send(bridge::BuildInvokeRequest("externalUnPause", "\"unpause\""));
  window.setWindowState(FormWindow::WindowState::Normal);
  window.bringApplicationToFront();
  window.setTopmostBand(true);
  window.takeFocus();
  flash = m_display.FlashGeometry();
  m_display.SetFlashGeometry(QRect(flash.left(), 0, flash.width(), flash.height()));
  if (m_state.fullScreenState) m_display.tmrUserActivity->setEnabled(true);
}

void FocusInput::WMSysCommand(int command) {
  constexpr int kMinimise = 0xF020;
  if (command != kMinimise) return;
  m_sender.Send(PauseRequest());
  // Nothing of the game is seen or heard now: the engine need not run on.
  m_parts.flash.setSuspended(true);
}

// Shown but not in the foreground, the game is paused by its own logic, and may still animate
// its pause screen or play its music.
void FocusInput::WindowRestored() { m_parts.flash.setSuspended(false); }

void FocusInput::FormKeyDown(int key, std::uint8_t) {
  // Auto-repeat of a held Escape sends nothing more until the key is released.
  if (m_state.escapeArmed && key == Qt::Key_Escape) {
    m_sender.Send(bridge::BuildInvokeRequest("externalEscape", "\"escape\""));
    m_state.escapeArmed = false;
  }
}

void FocusInput::FormKeyUp(int key, std::uint8_t shift) {
  if (key == Qt::Key_Escape) m_state.escapeArmed = true;
  const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
  if ((shift & flash::InputMessage::kAlt) && enter)
    m_sender.Send(bridge::BuildInvokeRequest("externalEscape", "fs"));
}

void FocusInput::Timer2Timer() {
  if (m_parts.window.windowState() == FormWindow::WindowState::Minimised &&
      !m_state.minimisePauseLatch) {
    m_sender.Send(PauseRequest());
    m_state.minimisePauseLatch = true;
  }
}

// A second after creation the window put the desktop's layout back: other windows' placements
// and the icons' positions. Nothing here records a layout, so there is nothing to put back and
// the timer only stops; it stays as the one-shot of the window's timers that it is.
void FocusInput::Timer3Timer() { Timer3->setEnabled(false); }

}  // namespace app
