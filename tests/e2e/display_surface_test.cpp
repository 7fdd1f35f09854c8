// The XRandR display surface on a real X server with several modes (run under
// with-xorg-dummy.sh): switching, giving back, refusing, and the earlier mode coming back
// however a process that switched ends.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <QApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QScreen>
#include <QWidget>
#include <QWindow>
#include <csignal>
#include <cstdio>
#include <cstdlib>

#include "e2e_main.h"
#include "platform/display/display_modes.h"
#include "platform/display/xrandr_display_surface.h"
#include "qstring_printer.h"
#include "wait.h"

namespace display {
namespace {

const char* Name(DisplaySurface::InitResult result) {
  switch (result) {
    case DisplaySurface::InitResult::Ok:
      return "Ok";
    case DisplaySurface::InitResult::Refused:
      return "Refused";
    case DisplaySurface::InitResult::Error:
      return "Error";
  }
  return "?";
}

}  // namespace

void PrintTo(DisplaySurface::InitResult result, std::ostream* os) { *os << Name(result); }

}  // namespace display

namespace {

using display::DisplaySurface;
using display::Name;
using display::XRandrDisplaySurface;
using InitResult = DisplaySurface::InitResult;

/// The screen size and the connected output's mode and place, as `xrandr --current` reports
/// them from a connection of its own: "1920x1080 1920x1080+0+0".
QString Layout() {
  QProcess xrandr;
  xrandr.start("xrandr", {"--current"});
  if (!xrandr.waitForFinished(10000) || xrandr.exitCode() != 0) return "xrandr failed";
  const QString text = QString::fromUtf8(xrandr.readAllStandardOutput());
  const auto screen = QRegularExpression(R"(current (\d+) x (\d+))").match(text);
  const auto output =
      QRegularExpression(R"( connected (?:primary )?(\d+x\d+\+\d+\+\d+))").match(text);
  if (!screen.hasMatch() || !output.hasMatch()) return "unreadable: " + text.left(200);
  return screen.captured(1) + "x" + screen.captured(2) + " " + output.captured(1);
}

QString Switched(const char* size) { return QString("%1 %1+0+0").arg(size); }

/// Sets the output's mode and the screen to its size from outside, the way a user would.
bool SetMode(const QString& size) {
  QProcess xrandr;
  xrandr.start("xrandr", {"--current"});
  xrandr.waitForFinished(10000);
  const auto output = QRegularExpression(R"((?m)^(\S+) connected)")
                          .match(QString::fromUtf8(xrandr.readAllStandardOutput()));
  return output.hasMatch() && QProcess::execute("xrandr", {"--output", output.captured(1), "--mode",
                                                           size, "--fb", size}) == 0;
}

/// A shown top-level window and a surface for it, full screen at `size` when asked.
class SurfaceTest : public testing::Test {
 protected:
  void SetUp() override {
    m_window.resize(400, 300);
    m_window.show();
    // Only the window's place matters, which it has once shown; being drawn is a nicety that
    // a loaded machine may be slow to give.
    test::WaitUntil([&] { return m_window.windowHandle() && m_window.windowHandle()->isExposed(); },
                    10000);
  }

  InitResult Initialize(int width, int height, bool fullScreen = true) {
    m_surface.displayWidth = width;
    m_surface.displayHeight = height;
    m_surface.options.fullScreen = fullScreen;
    return m_surface.Initialize();
  }

  QWidget m_window;
  XRandrDisplaySurface m_surface{&m_window};
};

TEST_F(SurfaceTest, SwitchesTheWindowsOutputAndFinaliseGivesTheEarlierModeBack) {
  const QString before = Layout();
  ASSERT_EQ(before, Switched("1920x1080"));

  ASSERT_EQ(Initialize(1024, 768), InitResult::Ok);
  EXPECT_TRUE(m_surface.Initialized());
  EXPECT_EQ(Layout(), Switched("1024x768"));
  // Qt's own connection learns of it too, so the window can follow.
  EXPECT_TRUE(test::WaitUntil(
      [] { return QGuiApplication::primaryScreen()->size() == QSize(1024, 768); }, 5000));

  m_surface.Finalize();
  EXPECT_FALSE(m_surface.Initialized());
  EXPECT_EQ(Layout(), before);
  EXPECT_TRUE(test::WaitUntil(
      [] { return QGuiApplication::primaryScreen()->size() == QSize(1920, 1080); }, 5000));

  m_surface.Finalize();
  EXPECT_EQ(Layout(), before);
}

TEST_F(SurfaceTest, InitialisingAgainKeepsTheFirstEarlierModeToGiveBack) {
  const QString before = Layout();
  ASSERT_EQ(Initialize(1024, 768), InitResult::Ok);
  ASSERT_EQ(Initialize(800, 600), InitResult::Ok);
  EXPECT_EQ(Layout(), Switched("800x600"));
  m_surface.Finalize();
  EXPECT_EQ(Layout(), before);
}

TEST_F(SurfaceTest, AModeTheOutputLacksIsRefusedAndChangesNothing) {
  const QString before = Layout();
  for (const QSize size : {QSize(1366, 766), QSize(768, 1024), QSize(4096, 2160)}) {
    EXPECT_EQ(Initialize(size.width(), size.height()), InitResult::Refused) << size.width();
    EXPECT_FALSE(m_surface.Initialized());
    EXPECT_EQ(Layout(), before);
  }
  m_surface.Finalize();
  EXPECT_EQ(Layout(), before);
}

TEST_F(SurfaceTest, WithoutFullScreenNothingIsSwitched) {
  const QString before = Layout();
  EXPECT_EQ(Initialize(1024, 768, false), InitResult::Ok);
  EXPECT_TRUE(m_surface.Initialized());
  EXPECT_EQ(Layout(), before);
  m_surface.Finalize();
  EXPECT_FALSE(m_surface.Initialized());
  EXPECT_EQ(Layout(), before);
}

// Growing, shrinking, and one side each way: the CRTC must fit the screen at every step.
struct SizeChange {
  const char* from;
  const char* to;
};

void PrintTo(const SizeChange& change, std::ostream* os) {
  *os << change.from << " to " << change.to;
}

class SurfaceSizeChange : public SurfaceTest, public testing::WithParamInterface<SizeChange> {};

TEST_P(SurfaceSizeChange, SwitchesAndGivesBack) {
  ASSERT_TRUE(SetMode(GetParam().from));
  const QString before = Layout();
  ASSERT_EQ(before, Switched(GetParam().from));
  const QStringList to = QString(GetParam().to).split('x');
  ASSERT_EQ(Initialize(to[0].toInt(), to[1].toInt()), InitResult::Ok);
  EXPECT_EQ(Layout(), Switched(GetParam().to));
  m_surface.Finalize();
  EXPECT_EQ(Layout(), before);
}

INSTANTIATE_TEST_SUITE_P(
    Modes, SurfaceSizeChange,
    testing::Values(SizeChange{"1024x768", "1920x1080"}, SizeChange{"1366x768", "1280x1024"},
                    SizeChange{"1280x1024", "1360x768"}, SizeChange{"800x600", "1024x768"}),
    [](const auto& info) {
      return QString("From%1To%2").arg(info.param.from, info.param.to).toStdString();
    });

// A child process (this binary again) that switches to 1024x768 and then ends in some way.
struct WayOut {
  const char* name;
  int signal;        // sent by the test, 0 when the child ends by itself
  int deadlySignal;  // the signal the child must die of, 0 for a normal exit
};

void PrintTo(const WayOut& way, std::ostream* os) { *os << way.name << " " << way.signal; }

class SwitchedChildEnds : public testing::TestWithParam<WayOut> {};

TEST_P(SwitchedChildEnds, AndTheEarlierModeComesBack) {
  const WayOut& way = GetParam();
  const QString before = Layout();
  QProcess child;
  test::StartAgain(child, {"--child", way.name});
  ASSERT_TRUE(child.waitForStarted(10000));
  ASSERT_TRUE(test::WaitUntil([&] { return child.canReadLine() || !child.isOpen(); }, 20000));
  ASSERT_EQ(child.readLine().trimmed(), "switched Ok");
  if (QString(way.name) == "cycle") {
    test::Wait(300);  // amid switches back and forth
  } else {
    EXPECT_EQ(Layout(), Switched("1024x768"));
  }

  if (way.signal) {
    ::kill(static_cast<pid_t>(child.processId()), way.signal);
  } else {
    child.write("go\n");
  }
  ASSERT_TRUE(child.waitForFinished(20000));
  if (way.deadlySignal) {
    EXPECT_EQ(child.exitStatus(), QProcess::CrashExit);
    EXPECT_EQ(child.exitCode(), way.deadlySignal);  // the signal went on to its default action
  } else {
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(child.exitCode(), 7);
  }
  EXPECT_EQ(Layout(), before);
}

INSTANTIATE_TEST_SUITE_P(
    Ways, SwitchedChildEnds,
    testing::Values(WayOut{"wait", SIGTERM, SIGTERM}, WayOut{"cycle", SIGTERM, SIGTERM},
                    WayOut{"wait", SIGINT, SIGINT}, WayOut{"wait", SIGHUP, SIGHUP},
                    WayOut{"wait", SIGQUIT, SIGQUIT}, WayOut{"_exit", 0, 0}, WayOut{"exit", 0, 0},
                    WayOut{"abort", 0, SIGABRT}, WayOut{"fault", 0, SIGSEGV}),
    [](const auto& info) {
      return std::string(info.param.name) + "_" + std::to_string(info.param.signal);
    });

TEST(SurfaceWithoutX11, FullScreenIsAnErrorAndWindowedStillWorks) {
  QProcess child;
  ASSERT_TRUE(test::RunAgainOffscreen(child, {"--child", "offscreen"}));
  EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(child.exitCode(), 7);
  EXPECT_EQ(QString::fromUtf8(child.readAllStandardOutput()).trimmed(),
            "full screen Error\nwindowed Ok");
}

// The child side of the tests above: "--child HOW". Reports on standard output and exits with 7
// when it ends by itself.
int RunChild(int argc, char** argv) {
  if (argc != 3) return 1;
  const QString how = QString::fromLocal8Bit(argv[2]);
  QApplication app(argc, argv);
  const rlimit noCore{0, 0};
  setrlimit(RLIMIT_CORE, &noCore);  // the deadly signals would leave core files behind
  // A command started in the background by a script ignores these; vorn started by a user
  // does not.
  for (int signal : {SIGINT, SIGQUIT}) std::signal(signal, SIG_DFL);
  QWidget window;
  window.resize(400, 300);
  window.show();
  test::WaitUntil([&] { return window.windowHandle()->isExposed(); }, 10000);
  XRandrDisplaySurface surface(&window);
  surface.displayWidth = 1024;
  surface.displayHeight = 768;
  surface.options.fullScreen = true;
  if (how == "offscreen") {
    std::printf("full screen %s\n", Name(surface.Initialize()));
    surface.options.fullScreen = false;
    std::printf("windowed %s\n", Name(surface.Initialize()));
    return 7;
  }
  std::printf("switched %s\n", Name(surface.Initialize()));
  std::fflush(stdout);
  if (how == "cycle") {
    // Mostly inside the switch code, so that a signal is likely to come while it is busy.
    for (;;) {
      surface.Finalize();
      surface.Initialize();
    }
  }
  // Wait for the test to have seen the switch (and maybe sent its signal).
  char line[16];
  if (!std::fgets(line, sizeof line, stdin)) return 1;
  if (how == "wait") {
    test::Wait(20000);  // the test's signal ends it long before
    return 1;
  }
  if (how == "_exit") {
    display::RestoreDisplayModes();
    ::_exit(7);
  }
  if (how == "exit") std::exit(7);
  if (how == "abort") std::abort();
  if (how == "fault") {
    volatile int* volatile nowhere = nullptr;
    *nowhere = 1;
  }
  return 1;
}

const test::ChildMode kChild("--child", &RunChild);

}  // namespace
