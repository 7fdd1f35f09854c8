#pragma once

class QWidget;

// The place of a top-level window among the desktop's windows, asked of the window manager
// through EWMH on the window as it is: no window flag changes, which would make Qt create a new
// native window. Each function takes any widget and acts on its top-level window; each does
// nothing (or answers false) off the xcb platform or for a window that was never shown.
namespace desktop {

/// Asks for the window to stay above normal windows (true) or to leave that band (false).
void SetAboveOthers(QWidget* window, bool above);

/// Gives the window its frame and caption back, or takes them away, through the window
/// manager's hints, without recreating the native window (which would cost it the focus).
void SetDecorated(QWidget* window, bool decorated);

/// Asks for the window to go below every other window of its band.
void LowerToBottom(QWidget* window);

/// Whether the window manager names the window as the active one; without such a window
/// manager, whether Qt has the window focused.
bool IsForeground(QWidget* window);

/// Raises the window and makes it the active one, restoring it when minimised (as the window
/// manager does for a pager's request).
void BringToFront(QWidget* window);

}  // namespace desktop
