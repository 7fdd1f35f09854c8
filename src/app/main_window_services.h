#pragma once

#include <QPoint>
#include <QSize>
#include <QString>

// The small interfaces through which the main window's logic reaches the world. The real
// ones sit on Qt (main_window_widget.h); tests hand in fakes.
namespace app {

/// The screen the window lives on.
class Screen {
 public:
  virtual ~Screen() = default;
  /// Horizontal logical dots per inch.
  virtual int dotsPerInch() const = 0;
  /// The whole screen in pixels.
  virtual QSize size() const = 0;
};

/// The main window itself, as its logic drives it.
class FormWindow {
 public:
  virtual ~FormWindow() = default;
  virtual void setCaption(const QString& caption) = 0;
  virtual void setApplicationTitle(const QString& title) = 0;
  /// Fixes the client area at this size (the window is not resizable by the user).
  virtual void setClientSize(const QSize& size) = 0;
  virtual QSize clientSize() const = 0;
  /// The outer size, frame included.
  virtual QSize frameSize() const = 0;
  /// Moves the outer top-left corner.
  virtual void moveTo(const QPoint& topLeft) = 0;
  virtual void hide() = 0;
  /// Asks the window to close; the close request decides.
  virtual void close() = 0;
};

/// What the main window asks of the desktop and the process.
class Shell {
 public:
  virtual ~Shell() = default;
  /// A modal message box with one OK button.
  virtual void showMessage(const QString& text) = 0;
  /// Opens an address in the user's browser; does not wait for it.
  virtual void openUrl(const QString& address) = 0;
  /// Ends the process at once. The real one does not return.
  virtual void exitProcess(int code) = 0;
};

}  // namespace app
