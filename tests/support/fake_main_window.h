#pragma once

#include <QSize>
#include <QString>
#include <QStringList>

#include "app/main_window_services.h"

// Fakes of the main window's surroundings, recording what the window's logic asked for.
namespace test {

class FakeScreen final : public app::Screen {
 public:
  int dotsPerInch() const override { return dpi; }
  QSize size() const override { return screen; }

  int dpi = 96;
  QSize screen{1920, 1080};
};

class FakeFormWindow final : public app::FormWindow {
 public:
  void setCaption(const QString& text) override { caption = text; }
  void setApplicationTitle(const QString& text) override { applicationTitle = text; }
  void setClientSize(const QSize& size) override { client = size; }
  QSize clientSize() const override { return client; }
  QSize frameSize() const override { return client + frameExtra; }
  void moveTo(const QPoint& point) override { topLeft = point; }
  void hide() override { visible = false; }
  void close() override { ++closeCalls; }

  QString caption = "design caption";
  QString applicationTitle;
  QSize client{775, 562};
  QSize frameExtra{0, 0};
  QPoint topLeft;
  bool visible = true;
  int closeCalls = 0;
};

class FakeShell final : public app::Shell {
 public:
  void showMessage(const QString& text) override { messages << text; }
  void openUrl(const QString& address) override { opened << address; }
  void exitProcess(int code) override { exitCodes << code; }

  QStringList messages;
  QStringList opened;
  QList<int> exitCodes;
};

}  // namespace test
