#pragma once

#include <QWidget>
#include <memory>

#include "app/main_window_services.h"

namespace desktop {
class ScreenSaverInhibitor;
class MenuKeyGrab;
}  // namespace desktop

namespace app {

class TfrmMain;

/// The main window on Qt: a top-level widget that hands its show and close events to the
/// window's logic and carries out what the logic asks of a window.
class MainWindowWidget final : public QWidget, public FormWindow {
  Q_OBJECT
 public:
  MainWindowWidget();

  /// Connects the logic; events before this are the widget's own.
  void setForm(TfrmMain* form) { m_form = form; }

  void setCaption(const QString& caption) override;
  void setApplicationTitle(const QString& title) override;
  void setClientSize(const QSize& size) override;
  QSize clientSize() const override;
  QSize frameSize() const override;
  void moveTo(const QPoint& topLeft) override;
  QPoint position() const override;
  void setBorderStyle(BorderStyle style) override;
  void setStayOnTop(bool stayOnTop) override;
  void setTopmostBand(bool topmost) override;
  void sendToBottom() override;
  bool isForeground() const override;
  WindowState windowState() const override;
  void setWindowState(WindowState state) override;
  void bringApplicationToFront() override;
  void takeFocus() override;
  void savePlacement() override;
  void restorePlacement() override;
  void hide() override;
  void close() override;

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void changeEvent(QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  bool focusNextPrevChild(bool next) override;

 private:
  static Qt::WindowFlags flagsFor(BorderStyle border, bool stayOnTop);
  void applyFlags(BorderStyle border, bool stayOnTop);
  void placeOuterCorner(const QPoint& topLeft);

  TfrmMain* m_form = nullptr;
  BorderStyle m_border = BorderStyle::Single;
  bool m_stayOnTop = false;
  QPoint m_placedAt;       // the outer corner the window was last moved to
  QByteArray m_placement;  // empty when none is saved
};

/// The primary screen.
class QtScreen final : public Screen {
 public:
  int dotsPerInch() const override;
  QSize size() const override;
  int panelHeight() const override;
};

/// Says in the log (channel "dialog", with VORN_LOG=verbose) that a box with `text` is shown:
/// how a test of the whole program tells which boxes came up. Every box of the program calls it.
void LogDialog(const QString& text);

/// Message boxes, the browser, the process and the desktop's services, for real.
class QtShell final : public Shell {
 public:
  explicit QtShell(QWidget* owner);
  ~QtShell() override;
  void ask(const QString& text, std::function<void(bool yes)> onAnswer) override;
  void tell(const QString& text, std::function<void()> onClosed) override;
  void openUrl(const QString& address) override;
  [[noreturn]] void exitProcess(int code) override;
  void inhibitScreenSaver() override;
  void releaseScreenSaver() override;
  void grabMenuKey() override;
  void releaseMenuKey() override;
  void simulateUserActivity() override;

 private:
  QWidget* m_owner;
  std::unique_ptr<desktop::ScreenSaverInhibitor> m_screenSaver;
  std::unique_ptr<desktop::MenuKeyGrab> m_menuKey;
};

}  // namespace app
