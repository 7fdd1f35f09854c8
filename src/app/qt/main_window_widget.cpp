#include "app/qt/main_window_widget.h"

#include <QApplication>
#include <QCloseEvent>
#include <QMessageBox>
#include <QScreen>
#include <cstdio>

#include "app/tfrmmain.h"
#include "common/log.h"
#include "platform/desktop/browser.h"
#include "platform/desktop/menu_key_grab.h"
#include "platform/desktop/screen_saver_inhibitor.h"
#include "platform/desktop/user_activity.h"
#include "platform/desktop/window_stacking.h"
#include "platform/desktop/window_system.h"
#include "platform/display/display_modes.h"
#include "platform/os/process.h"

namespace app {
namespace {

constexpr vorn::LogChannel kLog{"window"};
constexpr vorn::LogChannel kDialogLog{"dialog"};

}  // namespace

void LogDialog(const QString& text) { kDialogLog.Info(text); }

MainWindowWidget::MainWindowWidget() {
  setWindowFlags(flagsFor(m_border, m_stayOnTop));
  setAttribute(Qt::WA_DeleteOnClose, false);
  QPalette black = palette();
  black.setColor(QPalette::Window, Qt::black);
  setPalette(black);
  setAutoFillBackground(true);
  resize(775, 562);
}

void MainWindowWidget::setCaption(const QString& caption) { setWindowTitle(caption); }

void MainWindowWidget::setApplicationTitle(const QString& title) {
  QApplication::setApplicationDisplayName(title);
}

void MainWindowWidget::setClientSize(const QSize& size) { setFixedSize(size); }

QSize MainWindowWidget::clientSize() const { return size(); }

QSize MainWindowWidget::frameSize() const {
  // Qt learns a new frame from the window manager some time after the border changed.
  if (m_border == BorderStyle::None) return size();
  return frameGeometry().size();
}

void MainWindowWidget::moveTo(const QPoint& topLeft) {
  m_placedAt = topLeft;
  placeOuterCorner(topLeft);
}

QPoint MainWindowWidget::position() const { return pos(); }

// A fixed-size window with a caption, system menu and minimise only, or no border at all.
Qt::WindowFlags MainWindowWidget::flagsFor(BorderStyle border, bool stayOnTop) {
  Qt::WindowFlags flags = Qt::Window;
  if (border == BorderStyle::None)
    flags |= Qt::FramelessWindowHint;
  else
    flags |= Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
             Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint;
  if (stayOnTop) flags |= Qt::WindowStaysOnTopHint;
  return flags;
}

// Before the window exists its flags say everything. Afterwards new flags would recreate the
// native window and take the focus from it (the game would pause, and minimise in full
// screen), so the border and the topmost band change through the window manager instead.
void MainWindowWidget::applyFlags(BorderStyle border, bool stayOnTop) {
  const bool borderChanged = border != m_border;
  const bool topChanged = stayOnTop != m_stayOnTop;
  m_border = border;
  m_stayOnTop = stayOnTop;
  if (!testAttribute(Qt::WA_WState_Created)) {
    setWindowFlags(flagsFor(border, stayOnTop));
    return;
  }
  if (!desktop::RunsOnX11()) {
    // A compositor places and stacks its windows itself; a window without a border is what
    // covers the screen, and only the compositor's full-screen state does that.
    if (borderChanged) border == BorderStyle::None ? showFullScreen() : showNormal();
    return;
  }
  if (borderChanged) {
    desktop::SetDecorated(this, border == BorderStyle::Single);
    placeOuterCorner(m_placedAt);
  }
  if (topChanged) desktop::SetAboveOthers(this, stayOnTop);
}

void MainWindowWidget::placeOuterCorner(const QPoint& topLeft) {
  // Without a border the window is its client area; placing that directly does not depend on
  // a frame Qt may still remember from before.
  if (m_border == BorderStyle::None)
    setGeometry(QRect(topLeft, size()));
  else
    move(topLeft);
}

void MainWindowWidget::setBorderStyle(BorderStyle style) { applyFlags(style, m_stayOnTop); }

void MainWindowWidget::setStayOnTop(bool stayOnTop) { applyFlags(m_border, stayOnTop); }

void MainWindowWidget::setTopmostBand(bool topmost) { desktop::SetAboveOthers(this, topmost); }

void MainWindowWidget::sendToBottom() { desktop::LowerToBottom(this); }

// Qt's own view of the focus: it changes with the very event that reports the activation,
// while the window manager's active-window property may follow later.
bool MainWindowWidget::isForeground() const { return isActiveWindow(); }

FormWindow::WindowState MainWindowWidget::windowState() const {
  if (isMinimized()) return WindowState::Minimised;
  if (isMaximized()) return WindowState::Maximised;
  return WindowState::Normal;
}

void MainWindowWidget::setWindowState(WindowState state) {
  if (state == windowState()) return;
  if (state == WindowState::Minimised)
    showMinimized();
  else if (state == WindowState::Maximised)
    showMaximized();
  else
    showNormal();
}

void MainWindowWidget::bringApplicationToFront() {
  desktop::BringToFront(this);
  if (isMinimized()) showNormal();
}

void MainWindowWidget::takeFocus() { activateWindow(); }

void MainWindowWidget::savePlacement() { m_placement = saveGeometry(); }

void MainWindowWidget::restorePlacement() {
  if (m_placement.isEmpty()) return;
  restoreGeometry(m_placement);
  m_placement.clear();
}

void MainWindowWidget::hide() { QWidget::hide(); }

void MainWindowWidget::close() { QWidget::close(); }

void MainWindowWidget::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (m_form) m_form->FormShow();
}

void MainWindowWidget::closeEvent(QCloseEvent* event) {
  if (m_form && !m_form->FormCloseQuery()) {
    event->ignore();
    return;
  }
  if (m_form) m_form->FormClose();
  event->accept();
  // The main window's close ends the message loop, even when it was hidden first (as the
  // movie's exit command does), which Qt's last-window rule would not count.
  QCoreApplication::quit();
}

void MainWindowWidget::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  // The window system's answer to what the window asked for, for whoever reads the log.
  if (event->type() == QEvent::WindowStateChange) {
    kLog.Info(QStringLiteral("the window is %1")
                  .arg(isMinimized()    ? "minimised"
                       : isFullScreen() ? "full screen"
                       : isMaximized()  ? "maximised"
                                        : "normal"));
  }
  if (!m_form) return;
  if (event->type() == QEvent::ActivationChange) {
    m_form->ActivationChange();
  } else if (event->type() == QEvent::WindowStateChange) {
    const bool wasMinimised =
        static_cast<QWindowStateChangeEvent*>(event)->oldState() & Qt::WindowMinimized;
    if (isMinimized() && !wasMinimised) {
      // Qt learns of a minimise only once it happened; the window's own minimise command is
      // the nearest equivalent.
      constexpr int kMinimiseCommand = 0xF020;
      m_form->WMSysCommand(kMinimiseCommand);
    } else if (!isMinimized() && wasMinimised) {
      m_form->WindowRestored();
    }
  }
}

void MainWindowWidget::mousePressEvent(QMouseEvent* event) {
  // The form's own surface has no use for the right button.
  if (event->button() == Qt::RightButton) {
    event->accept();
    return;
  }
  QWidget::mousePressEvent(event);
}

// Tab never moves the focus away from the movie.
bool MainWindowWidget::focusNextPrevChild(bool) { return false; }

int QtScreen::dotsPerInch() const {
  const QScreen* screen = QGuiApplication::primaryScreen();
  return screen ? qRound(screen->logicalDotsPerInchX()) : 96;
}

QSize QtScreen::size() const {
  const QScreen* screen = QGuiApplication::primaryScreen();
  return screen ? screen->size() : QSize();
}

int QtScreen::panelHeight() const {
  const QScreen* screen = QGuiApplication::primaryScreen();
  if (!screen) return 0;
  const QRect whole = screen->geometry();
  const QRect available = screen->availableGeometry();
  // A panel at a side reserves width, and counts with its full height.
  if (available.width() < whole.width()) return whole.height();
  return whole.height() - available.height();
}

QtShell::QtShell(QWidget* owner) : m_owner(owner) {}

QtShell::~QtShell() = default;

void QtShell::inhibitScreenSaver() {
  if (!m_screenSaver) m_screenSaver = std::make_unique<desktop::ScreenSaverInhibitor>();
  if (!m_screenSaver->Inhibit("A game is running"))
    kLog.Info(
        "the screen saver is not held off: neither the desktop's service nor the X server "
        "took the request");
}

void QtShell::releaseScreenSaver() {
  if (m_screenSaver) m_screenSaver->Release();
}

void QtShell::grabMenuKey() {
  if (!desktop::RunsOnX11()) return;  // said once at start
  if (!m_menuKey) m_menuKey = std::make_unique<desktop::MenuKeyGrab>();
  if (!m_menuKey->Grab())
    kLog.Info(
        "the Menu key is not taken from the desktop: another program holds it, or there "
        "is no X11 display");
}

void QtShell::releaseMenuKey() {
  if (m_menuKey) m_menuKey->Release();
}

void QtShell::simulateUserActivity() { desktop::SimulateUserActivity(); }

// open(), not exec(): the box blocks only the window behind it, and the answer arrives as an
// event of the one event loop.
void QtShell::ask(const QString& text, std::function<void(bool yes)> onAnswer) {
  LogDialog(text);
  auto* box = new QMessageBox(QMessageBox::Question, QApplication::applicationDisplayName(), text,
                              QMessageBox::Yes | QMessageBox::No, m_owner);
  box->setDefaultButton(QMessageBox::Yes);
  box->setEscapeButton(QMessageBox::No);
  box->setAttribute(Qt::WA_DeleteOnClose);
  QObject::connect(box, &QMessageBox::finished, box, [onAnswer = std::move(onAnswer)](int result) {
    if (onAnswer) onAnswer(result == QMessageBox::Yes);
  });
  box->open();
}

void QtShell::tell(const QString& text, std::function<void()> onClosed) {
  LogDialog(text);
  auto* box = new QMessageBox(QMessageBox::Warning, QApplication::applicationDisplayName(), text,
                              QMessageBox::Ok, m_owner);
  box->setAttribute(Qt::WA_DeleteOnClose);
  QObject::connect(box, &QMessageBox::finished, box, [onClosed = std::move(onClosed)] {
    if (onClosed) onClosed();
  });
  box->open();
}

void QtShell::openUrl(const QString& address) {
  if (!desktop::OpenInBrowser(address))
    kLog.Warning(QStringLiteral("the browser did not start for \"%1\"").arg(address));
}

void QtShell::exitProcess(int code) {
  // An immediate exit runs no destructors and no exit hooks: give back what the desktop lent us.
  releaseMenuKey();
  releaseScreenSaver();
  display::RestoreDisplayModes();
  std::fflush(nullptr);
  // At once: no event loop, no destructors of half-torn windows; the engine's processes
  // notice their parent is gone and end themselves.
  os::ExitImmediately(code);
}

}  // namespace app
