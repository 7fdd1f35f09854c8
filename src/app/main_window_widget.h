#pragma once

#include <QWidget>

#include "app/main_window_services.h"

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
  void hide() override;
  void close() override;

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  TfrmMain* m_form = nullptr;
};

/// The primary screen.
class QtScreen final : public Screen {
 public:
  int dotsPerInch() const override;
  QSize size() const override;
};

/// Message boxes, the browser and the process, for real.
class QtShell final : public Shell {
 public:
  explicit QtShell(QWidget* owner) : m_owner(owner) {}
  void showMessage(const QString& text) override;
  void openUrl(const QString& address) override;
  [[noreturn]] void exitProcess(int code) override;

 private:
  QWidget* m_owner;
};

}  // namespace app
