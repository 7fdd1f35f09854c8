#pragma once

#include <QPoint>
#include <QSize>
#include <QString>
#include <functional>

#include "app/timer.h"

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
}

// The small interfaces through which the main window's logic reaches the world. The real
// ones sit on Qt (qt/main_window_widget.h); the headless host's are fakes (tests/support/).
namespace app {

class SaveStore;

/// The screen the window lives on.
class Screen {
 public:
  virtual ~Screen() = default;
  /// Horizontal logical dots per inch.
  virtual int dotsPerInch() const = 0;
  /// The whole screen in pixels.
  virtual QSize size() const = 0;
  /// The height of the panel the desktop reserves (its full height when it stands at a side);
  /// 0 when it reserves nothing.
  virtual int panelHeight() const = 0;
};

/// The main window itself, as its logic drives it.
class FormWindow {
 public:
  enum class BorderStyle { Single, None };
  enum class WindowState { Normal, Minimised, Maximised };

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
  /// The outer top-left corner.
  virtual QPoint position() const = 0;
  /// Single: a fixed-size window with a caption. None: no border and no caption.
  virtual void setBorderStyle(BorderStyle style) = 0;
  /// Keeps the window above every normal window while set.
  virtual void setStayOnTop(bool stayOnTop) = 0;
  /// Puts the window into the band above all normal windows, or takes it out, without
  /// activating it.
  virtual void setTopmostBand(bool topmost) = 0;
  /// The bottom of the stacking order.
  virtual void sendToBottom() = 0;
  /// Whether the desktop's foreground (active) window is this one.
  virtual bool isForeground() const = 0;
  virtual WindowState windowState() const = 0;
  virtual void setWindowState(WindowState state) = 0;
  /// Makes the application the foreground one again, showing its windows if minimised.
  virtual void bringApplicationToFront() = 0;
  /// Gives the window the keyboard focus.
  virtual void takeFocus() = 0;
  /// Remembers the window's placement; the next restorePlacement() applies it once.
  virtual void savePlacement() = 0;
  virtual void restorePlacement() = 0;
  virtual void hide() = 0;
  /// Asks the window to close; the close request decides.
  virtual void close() = 0;
};

/// What the main window asks of the desktop and the process.
class Shell {
 public:
  virtual ~Shell() = default;
  /// A question with the answers yes (the default) and no, in a box that waits for the
  /// player while the event loop runs on; `onAnswer` gets the answer later. Closing the box
  /// answers no.
  virtual void ask(const QString& text, std::function<void(bool yes)> onAnswer) = 0;
  /// A message box with one OK button that waits for the player while the event loop runs
  /// on; `onClosed` runs once it is closed.
  virtual void tell(const QString& text, std::function<void()> onClosed) = 0;
  /// Opens an address in the user's browser; does not wait for it.
  virtual void openUrl(const QString& address) = 0;
  /// Ends the process at once. The real one does not return.
  virtual void exitProcess(int code) = 0;

  /// Keeps the screen saver and display power-down away until released.
  virtual void inhibitScreenSaver() = 0;
  virtual void releaseScreenSaver() = 0;
  /// Takes the context-menu key away from every window of the desktop until released.
  virtual void grabMenuKey() = 0;
  virtual void releaseMenuKey() = 0;
  /// What the desktop counts as user input: a press and release of Control.
  virtual void simulateUserActivity() = 0;
};

/// Everything the main window is built from; each must outlive the window.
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

}  // namespace app
