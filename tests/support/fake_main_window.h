#pragma once

#include <QSize>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <utility>

#include "app/main_window_services.h"
#include "common/log.h"
#include "platform/display/display_surface.h"

// Fakes of the main window's surroundings, recording what the window's logic asked for: the
// parts of the headless host (headless_host.h).
namespace test {

/// Where the headless host says what a real one would have shown.
inline constexpr vorn::LogChannel kHeadlessLog{"headless"};

class FakeScreen final : public app::Screen {
 public:
  int dotsPerInch() const override { return dpi; }
  QSize size() const override { return screen; }
  int panelHeight() const override { return panel; }

  int dpi = 96;
  QSize screen{1920, 1080};
  int panel = 0;
};

class FakeFormWindow final : public app::FormWindow {
 public:
  void setCaption(const QString& text) override { caption = text; }
  void setApplicationTitle(const QString& text) override { applicationTitle = text; }
  void setClientSize(const QSize& size) override { client = size; }
  QSize clientSize() const override { return client; }
  QSize frameSize() const override { return client + frameExtra; }
  void moveTo(const QPoint& point) override { topLeft = point; }
  QPoint position() const override { return topLeft; }
  void setBorderStyle(BorderStyle style) override { border = style; }
  void setStayOnTop(bool on) override { stayOnTop = on; }
  void setTopmostBand(bool on) override { topmost = on; }
  void sendToBottom() override { ++sentToBottom; }
  bool isForeground() const override { return foreground; }
  WindowState windowState() const override { return state; }
  void setWindowState(WindowState s) override { state = s; }
  void bringApplicationToFront() override { ++broughtToFront; }
  void takeFocus() override { ++focusTaken; }
  void savePlacement() override { placement = topLeft; }
  void restorePlacement() override {
    if (placement) topLeft = *placement;
    placement.reset();
  }
  void hide() override { visible = false; }
  void close() override { ++closeCalls; }

  QString caption = "design caption";
  QString applicationTitle;
  QSize client{775, 562};
  QSize frameExtra{0, 0};
  QPoint topLeft;
  BorderStyle border = BorderStyle::Single;
  bool stayOnTop = false;
  bool topmost = false;
  int sentToBottom = 0;
  bool foreground = true;
  WindowState state = WindowState::Normal;
  int broughtToFront = 0;
  int focusTaken = 0;
  std::optional<QPoint> placement;
  bool visible = true;
  int closeCalls = 0;
};

/// Shows no box: logs what it would have shown and keeps the answer for the test to give. A box
/// whose text is not among `expectedBoxes` goes to `unexpectedBox` as well: a test host fails
/// the test there.
class FakeShell final : public app::Shell {
 public:
  void ask(const QString& text, std::function<void(bool yes)> onAnswer) override {
    Shown(u"question box: ", text);
    questions << text;
    answer = std::move(onAnswer);
  }
  void tell(const QString& text, std::function<void()> onClosed) override {
    Shown(u"message box: ", text);
    told << text;
    closeTold = std::move(onClosed);
  }
  /// Forgets what was shown and done, as a new shell would; keeps what boxes are expected.
  void Reset() {
    FakeShell fresh;
    fresh.expectedBoxes = std::move(expectedBoxes);
    fresh.unexpectedBox = std::move(unexpectedBox);
    *this = std::move(fresh);
  }
  /// Gives the open question its answer, as the player would.
  void Answer(bool yes) { std::exchange(answer, {})(yes); }
  /// Closes the open message, as the player would.
  void CloseTold() { std::exchange(closeTold, {})(); }
  void openUrl(const QString& address) override { opened << address; }
  void exitProcess(int code) override { exitCodes << code; }
  void inhibitScreenSaver() override { screenSaverInhibited = true; }
  void releaseScreenSaver() override { screenSaverInhibited = false; }
  void grabMenuKey() override { menuKeyGrabbed = true; }
  void releaseMenuKey() override { menuKeyGrabbed = false; }
  void simulateUserActivity() override { ++userActivity; }

  bool screenSaverInhibited = false;
  bool menuKeyGrabbed = false;
  int userActivity = 0;
  QStringList expectedBoxes;
  std::function<void(const QString& text)> unexpectedBox;
  QStringList questions;  // asked without waiting
  QStringList told;       // shown without waiting
  std::function<void(bool yes)> answer;
  std::function<void()> closeTold;
  QStringList opened;
  QList<int> exitCodes;

 private:
  void Shown(QStringView kind, const QString& text) {
    kHeadlessLog.Info(kind.toString() + text);
    if (!expectedBoxes.contains(text) && unexpectedBox) unexpectedBox(text);
  }
};

/// A display surface with a scripted list of modes the monitor takes.
class FakeDisplaySurface final : public display::DisplaySurface {
 public:
  InitResult Initialize() override {
    ++initializeCalls;
    attempts.push_back(QSize(displayWidth, displayHeight));
    if (!options.fullScreen) return InitResult::Ok;
    if (failWithError) return InitResult::Error;
    if (!modes.contains(QSize(displayWidth, displayHeight))) return InitResult::Refused;
    initialized = true;
    mode = QSize(displayWidth, displayHeight);
    return InitResult::Ok;
  }
  void Finalize() override {
    initialized = false;
    mode = QSize();
  }
  bool Initialized() const override { return initialized; }
  void SendToBack() override {}

  QList<QSize> modes{{1366, 768}, {1360, 768}, {1024, 768}};
  bool failWithError = false;
  bool initialized = false;
  QSize mode;  // the display mode while initialised
  QList<QSize> attempts;
  int initializeCalls = 0;
};

}  // namespace test
