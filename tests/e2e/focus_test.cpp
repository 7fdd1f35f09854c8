// Pause, resume and the keys of the real vorn, driven through the X server like a user.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QProcess>

#include "host_requests.h"
#include "qstring_printer.h"
#include "vorn_process.h"

// The X server's own screen saver (screen_saver_query.cpp).
bool ServerSaverActive();
void SetServerSaverTimeout(int seconds);

namespace {

using test::Request;

using test::VornProcess;

const QString kPause = Request("externalPause", "\"pause\"");
const QString kUnpause = Request("externalUnPause", "\"unpause\"");

class Focus : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_vorn.start());
    // Running and laid out: the width report comes after the first-show timers.
    ASSERT_TRUE(m_vorn.waitForTrace("name=\"setWidth\""));
    m_id = m_vorn.windowId();
    ASSERT_FALSE(m_id.isEmpty());
    Xdotool({"windowactivate", "--sync", m_id});
    test::Wait(500);
  }
  void TearDown() override {
    if (m_other.state() != QProcess::NotRunning) m_other.kill(), m_other.waitForFinished();
  }
  void Xdotool(const QStringList& args) { ASSERT_TRUE(m_vorn.tool("xdotool", args)) << args.join(' '); }
  int Count(const QString& request) const { return m_vorn.callsToMovie().count(request); }
  bool WaitForCount(const QString& request, int count) {
    return test::WaitUntil([&] { return Count(request) >= count; }, 5000);
  }
  // Another application's window, found with xdotool search `by` (e.g. --class Xmessage).
  QString OpenOtherWindow(const QString& program, const QStringList& args, const QStringList& by) {
    m_other.start(program, args);
    m_other.waitForStarted();
    QString id;
    test::WaitUntil(
        [&] {
          id = m_vorn.tool("xdotool", QStringList{"search", "--onlyvisible"} + by)
                   .value_or("").split('\n').value(0).trimmed();
          return !id.isEmpty();
        },
        10000);
    return id;
  }

  VornProcess m_vorn;
  QString m_id;
  QProcess m_other;
};

TEST_F(Focus, AnotherWindowPausesTheGameAndComingBackResumesIt) {
  const int pauses = Count(kPause);
  const int unpauses = Count(kUnpause);
  const QString other = OpenOtherWindow("xmessage", {"another application"}, {"--class", "Xmessage"});
  ASSERT_FALSE(other.isEmpty());
  Xdotool({"windowactivate", "--sync", other});
  EXPECT_TRUE(WaitForCount(kPause, pauses + 1)) << m_vorn.trace().join('\n');
  Xdotool({"windowactivate", "--sync", m_vorn.windowId()});
  EXPECT_TRUE(WaitForCount(kUnpause, unpauses + 1)) << m_vorn.trace().join('\n');
}

TEST_F(Focus, MinimisingGivesTwoPauses) {
  const int pauses = Count(kPause);
  Xdotool({"windowminimize", "--sync", m_id});
  EXPECT_TRUE(WaitForCount(kPause, pauses + 2)) << m_vorn.trace().join('\n');
}

TEST_F(Focus, EscapeOncePerPressAndAltEnterOnTheRelease) {
  const QString escape = Request("externalEscape", "\"escape\"");
  const QString fullScreenKey = Request("externalEscape", "fs");
  // A held key repeats its press.
  Xdotool({"keydown", "Escape", "keydown", "Escape", "keydown", "Escape", "keyup", "Escape"});
  EXPECT_TRUE(WaitForCount(escape, 1));
  Xdotool({"key", "Escape"});
  EXPECT_TRUE(WaitForCount(escape, 2));
  test::Wait(300);
  EXPECT_EQ(Count(escape), 2);

  Xdotool({"keydown", "alt", "keydown", "Return"});
  test::Wait(500);
  EXPECT_EQ(Count(fullScreenKey), 0);
  Xdotool({"keyup", "Return", "keyup", "alt"});
  EXPECT_TRUE(WaitForCount(fullScreenKey, 1)) << m_vorn.trace().join('\n');
  Xdotool({"key", "ctrl+Return", "key", "Return"});
  test::Wait(500);
  EXPECT_EQ(Count(fullScreenKey), 1);
}

TEST_F(Focus, TheMenuKeyReachesNobodyWhileTheGameRuns) {
  const QString log = m_vorn.installPath("xev.log");
  const QString other =
      OpenOtherWindow("sh", {"-c", "exec xev -event keyboard > '" + log + "'"}, {"--name", "Event Tester"});
  ASSERT_FALSE(other.isEmpty());
  Xdotool({"windowactivate", "--sync", other});
  Xdotool({"key", "Menu", "key", "a"});
  test::Wait(800);
  QFile file(log);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QString events = QString::fromUtf8(file.readAll());
  EXPECT_TRUE(events.contains("(keysym 0x61, a)")) << events;  // the window does get keys
  EXPECT_FALSE(events.contains("Menu")) << events;
}

TEST_F(Focus, TheScreenSaverIsHeldOffWhileTheGameRuns) {
  SetServerSaverTimeout(1);
  // Well past the timeout without any input.
  EXPECT_FALSE(test::WaitUntil(ServerSaverActive, 2500));
  ASSERT_TRUE(m_vorn.closeWindow());  // the probe ignores the exit request: forced exit
  EXPECT_EQ(m_vorn.waitForExit(20000), 0);
  EXPECT_TRUE(test::WaitUntil(ServerSaverActive, 5000));
  SetServerSaverTimeout(0);
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
