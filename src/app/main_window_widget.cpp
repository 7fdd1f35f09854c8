#include "app/main_window_widget.h"

#include <unistd.h>

#include <QApplication>
#include <QCloseEvent>
#include <QMessageBox>
#include <QScreen>
#include <cstdio>

#include "app/tfrmmain.h"
#include "platform/desktop/browser.h"

namespace app {

MainWindowWidget::MainWindowWidget() {
  // System menu and minimise only: the window has no maximise button and no resizing.
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                 Qt::WindowCloseButtonHint);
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

QSize MainWindowWidget::frameSize() const { return frameGeometry().size(); }

void MainWindowWidget::moveTo(const QPoint& topLeft) { move(topLeft); }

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

int QtScreen::dotsPerInch() const {
  const QScreen* screen = QGuiApplication::primaryScreen();
  return screen ? qRound(screen->logicalDotsPerInchX()) : 96;
}

QSize QtScreen::size() const {
  const QScreen* screen = QGuiApplication::primaryScreen();
  return screen ? screen->size() : QSize();
}

void QtShell::showMessage(const QString& text) {
  QMessageBox::information(m_owner, QApplication::applicationDisplayName(), text);
}

void QtShell::openUrl(const QString& address) { desktop::OpenInBrowser(address); }

void QtShell::exitProcess(int code) {
  std::fflush(nullptr);
  // At once: no event loop, no destructors of half-torn windows; the engine's processes
  // notice their parent is gone and end themselves.
  ::_exit(code);
}

}  // namespace app
