// Every desktop service on Qt's offscreen platform, in a child process (this binary again):
// false answers and no crash.
#include <gtest/gtest.h>

#include <QApplication>
#include <QProcess>
#include <QWidget>
#include <cstdio>

#include "e2e_main.h"
#include "platform/desktop/menu_key_grab.h"
#include "platform/desktop/screen_saver_inhibitor.h"
#include "platform/desktop/user_activity.h"
#include "platform/desktop/window_stacking.h"
#include "private_session_bus.h"
#include "qstring_printer.h"

namespace {

int RunOffscreen(int argc, char** argv) {
  QApplication app(argc, argv);
  QWidget window;
  window.show();
  desktop::ScreenSaverInhibitor inhibitor;
  desktop::MenuKeyGrab grab;
  const bool inhibited = inhibitor.Inhibit("Playing") || inhibitor.Active();
  const bool grabbed = grab.Grab() || grab.Active();
  desktop::SimulateUserActivity();
  desktop::SetAboveOthers(&window, true);
  desktop::LowerToBottom(&window);
  desktop::BringToFront(&window);
  const bool foreground = desktop::IsForeground(&window);
  inhibitor.Release();
  grab.Release();
  std::printf("%s %d %d %d\n", qPrintable(QGuiApplication::platformName()), inhibited, grabbed,
              foreground);
  return 0;
}

TEST(DesktopOffX11, EveryServiceIsInert) {
  QProcess child;
  ASSERT_TRUE(test::RunAgainOffscreen(child, {"--offscreen"}));
  EXPECT_EQ(child.exitCode(), 0);
  EXPECT_EQ(QString::fromUtf8(child.readAllStandardOutput()).trimmed(), "offscreen 0 0 0");
}

const test::ChildMode kOffscreen("--offscreen", &RunOffscreen);
// Should the inhibitor reach for the session bus after all, it finds the test's own.
const auto* const kBus = testing::AddGlobalTestEnvironment(new test::PrivateSessionBus);

}  // namespace
