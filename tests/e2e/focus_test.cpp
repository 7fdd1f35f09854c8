// Pause, resume and the keys of the real vorn, driven through the X server like a user.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>

#include "desktop_tools.h"
#include "host_requests.h"
#include "qstring_printer.h"
#include "vorn_process.h"
#include "x_client.h"

namespace {

using test::Request;

using test::VornProcess;

const QString kPause = Request("externalPause", "\"pause\"");
const QString kUnpause = Request("externalUnPause", "\"unpause\"");
const QString kEscape = Request("externalEscape", "\"escape\"");

class Focus : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_vorn.Start());
    // Running and laid out: the width report comes after the first-show timers.
    ASSERT_TRUE(m_vorn.WaitForTrace("name=\"setWidth\""));
    m_id = m_vorn.WindowId();
    ASSERT_FALSE(m_id.isEmpty());
    Xdotool({"windowactivate", "--sync", m_id});
    // Escape as the marker: its request means vorn has the keyboard and has handled what the
    // activation did before it.
    Xdotool({"key", "Escape"});
    ASSERT_TRUE(WaitForCount(kEscape, 1)) << m_vorn.Trace().join('\n');
  }
  void TearDown() override {
    if (m_other.state() != QProcess::NotRunning) m_other.kill(), m_other.waitForFinished();
  }
  void Xdotool(const QStringList& args) {
    ASSERT_TRUE(m_vorn.Tool("xdotool", args)) << args.join(' ');
  }
  int Count(const QString& request) const { return m_vorn.CallsToMovie().count(request); }
  bool WaitForCount(const QString& request, int count) {
    return test::WaitUntil([&] { return Count(request) >= count; }, 5000);
  }
  // Another application's window, found with xdotool search `by` (e.g. --class Xmessage).
  QString OpenOtherWindow(const QString& program, const QStringList& args, const QStringList& by) {
    m_other.start(program, args);
    m_other.waitForStarted();
    return test::FindWindows(by, 10000).value(0);
  }

  VornProcess m_vorn;
  QString m_id;
  QProcess m_other;
};

TEST_F(Focus, AnotherWindowPausesTheGameAndComingBackResumesIt) {
  const int pauses = Count(kPause);
  const int unpauses = Count(kUnpause);
  const QString other =
      OpenOtherWindow("xmessage", {"another application"}, {"--class", "Xmessage"});
  ASSERT_FALSE(other.isEmpty());
  Xdotool({"windowactivate", "--sync", other});
  EXPECT_TRUE(WaitForCount(kPause, pauses + 1)) << m_vorn.Trace().join('\n');
  Xdotool({"windowactivate", "--sync", m_vorn.WindowId()});
  EXPECT_TRUE(WaitForCount(kUnpause, unpauses + 1)) << m_vorn.Trace().join('\n');
}

TEST_F(Focus, MinimisingGivesTwoPauses) {
  const int pauses = Count(kPause);
  Xdotool({"windowminimize", "--sync", m_id});
  EXPECT_TRUE(WaitForCount(kPause, pauses + 2)) << m_vorn.Trace().join('\n');
}

// Minimised, the movie stands still from its pause on: the pause a second later (its own
// timer's) finds it where it stood. Shown again, it goes on before it hears the unpause.
TEST(FocusMinimised, TheMovieStandsStillUntilTheWindowShowsAgain) {
  VornProcess vorn;
  const QJsonObject pausedAt{{"call", "pausedAt"}, {"args", QJsonArray{"$frames"}}};
  const QJsonObject unpausedAt{{"call", "unpausedAt"}, {"args", QJsonArray{"$frames"}}};
  // A timer of the movie's fires only while it runs.
  const QJsonObject runsAgain{{"delayMs", 0},
                              {"then", QJsonArray{QJsonObject{{"call", "runsAgain"}}}}};
  vorn.WriteScript(
      QJsonObject{{"on", QJsonObject{{"externalPause", QJsonArray{pausedAt}},
                                     {"externalUnPause", QJsonArray{unpausedAt, runsAgain}}}}});
  ASSERT_TRUE(vorn.Start());
  ASSERT_TRUE(vorn.WaitForTrace("name=\"setWidth\""));
  const QString id = vorn.WindowId();
  ASSERT_FALSE(id.isEmpty());
  ASSERT_TRUE(vorn.Tool("xdotool", {"windowactivate", "--sync", id}));
  const auto reports = [&](const QString& name) {
    QList<int> frames;
    for (const QString& call : vorn.CallsFromMovie()) {
      if (call.startsWith("<invoke name=\"" + name + "\""))
        frames << call.section("<string>", 1).section("</string>", 0, 0).toInt();
    }
    return frames;
  };
  const int pausesBefore = reports("pausedAt").size();
  ASSERT_TRUE(vorn.Tool("xdotool", {"windowminimize", "--sync", id}));
  // The focus leaves, the window is minimised, and a second later the timer's pause.
  ASSERT_TRUE(
      test::WaitUntil([&] { return reports("pausedAt").size() >= pausesBefore + 3; }, 10000))
      << vorn.Trace().join('\n');
  const QList<int> paused = reports("pausedAt").mid(pausesBefore);
  EXPECT_EQ(paused[2], paused[1]) << "frames while minimised";

  const int runsBefore = reports("runsAgain").size();
  ASSERT_TRUE(vorn.Tool("xdotool", {"windowactivate", "--sync", id}));
  ASSERT_TRUE(test::WaitUntil([&] { return reports("runsAgain").size() > runsBefore; }, 10000))
      << vorn.Trace().join('\n');
  EXPECT_GE(reports("unpausedAt").last(), paused[2]);
}

// Behind another window the game is paused by its own logic, but plays on: it may keep its
// music, or animate its pause screen for when it shows again.
TEST(FocusBehind, TheMoviePlaysOnBehindAnotherWindow) {
  VornProcess vorn;
  // A timer of the movie's fires only while it runs.
  vorn.WriteScript(QJsonObject{
      {"on", QJsonObject{{"externalPause",
                          QJsonArray{QJsonObject{
                              {"delayMs", 200},
                              {"then", QJsonArray{QJsonObject{{"call", "runsBehind"}}}}}}}}}});
  ASSERT_TRUE(vorn.Start());
  // Running, and its script in place.
  ASSERT_TRUE(vorn.WaitForTrace("name=\"probeScript\""));
  ASSERT_TRUE(vorn.Tool("xdotool", {"windowactivate", "--sync", vorn.WindowId()}));
  QProcess cover;
  cover.start("xmessage", {"-geometry", "4000x3000+0+0", "cover"});
  ASSERT_TRUE(cover.waitForStarted());
  EXPECT_TRUE(vorn.WaitForTrace("name=\"runsBehind\"", 10000)) << vorn.Trace().join('\n');
  cover.kill();
  cover.waitForFinished();
}

TEST_F(Focus, EscapeOncePerPressAndAltEnterOnTheRelease) {
  // Alt released last: xdotool's "key alt+Return" lets Alt go first.
  const QStringList kAltEnter = {"keydown", "alt",    "keydown", "Return",
                                 "keyup",   "Return", "keyup",   "alt"};
  const QString fullScreenKey = Request("externalEscape", "fs");
  const int escapes = Count(kEscape);
  // The server's own auto-repeat, quick enough to repeat within the holds below: X11 sends
  // each repeat as a release and a press.
  ASSERT_TRUE(m_vorn.Tool("xset", {"r", "on", "r", "rate", "250", "30"}));
  Xdotool({"keydown", "Escape", "sleep", "1", "keyup", "Escape"});
  // Alt+Enter's request comes after everything the held Escape made.
  Xdotool(kAltEnter);
  ASSERT_TRUE(WaitForCount(fullScreenKey, 1)) << m_vorn.Trace().join('\n');
  EXPECT_EQ(Count(kEscape), escapes + 1);

  // A held key as other platforms send it: the press repeats alone.
  Xdotool({"keydown", "Escape", "keydown", "Escape", "keydown", "Escape", "keyup", "Escape"});
  Xdotool({"key", "Escape"});
  Xdotool(kAltEnter);
  ASSERT_TRUE(WaitForCount(fullScreenKey, 2)) << m_vorn.Trace().join('\n');
  EXPECT_EQ(Count(kEscape), escapes + 3);

  // Held Alt+Enter, repeating: one request, on the real release. Escape is the marker after
  // it (not while Alt is down: the window manager takes Alt+Escape).
  Xdotool(
      {"keydown", "alt", "keydown", "Return", "sleep", "0.6", "keyup", "Return", "keyup", "alt"});
  Xdotool({"key", "Escape"});
  ASSERT_TRUE(WaitForCount(kEscape, escapes + 4)) << m_vorn.Trace().join('\n');
  EXPECT_EQ(Count(fullScreenKey), 3);
  Xdotool({"key", "ctrl+Return", "key", "Return", "key", "Escape"});
  ASSERT_TRUE(WaitForCount(kEscape, escapes + 5)) << m_vorn.Trace().join('\n');
  EXPECT_EQ(Count(fullScreenKey), 3);
}

TEST_F(Focus, TheMenuKeyReachesNobodyWhileTheGameRuns) {
  const QString log = m_vorn.InstallPath("xev.log");
  const QString other = OpenOtherWindow("sh", {"-c", "exec xev -event keyboard > '" + log + "'"},
                                        {"--name", "Event Tester"});
  ASSERT_FALSE(other.isEmpty());
  Xdotool({"windowactivate", "--sync", other});
  Xdotool({"key", "Menu", "key", "a"});
  // "a" is the marker: the window does get keys, and would have had Menu before it.
  QString events;
  EXPECT_TRUE(test::WaitUntil(
      [&] {
        events = QString::fromUtf8(test::ReadBytes(log));
        return events.contains("(keysym 0x61, a)");
      },
      5000))
      << events;
  EXPECT_FALSE(events.contains("Menu")) << events;
}

TEST_F(Focus, TheScreenSaverIsHeldOffWhileTheGameRuns) {
  test::XClient client;
  ASSERT_TRUE(client.Connected());
  client.SetSaverTimeout(1);
  // The server's own clock is the marker: by two seconds without input its one-second saver
  // would have come on.
  ASSERT_TRUE(test::WaitUntil([&] { return client.SaverOn() || client.IdleMs() >= 2000; }, 10000));
  EXPECT_FALSE(client.SaverOn());
  ASSERT_TRUE(m_vorn.CloseWindow());  // the probe ignores the exit request: forced exit
  EXPECT_EQ(m_vorn.WaitForExit(20000), 0);
  EXPECT_TRUE(test::WaitUntil([&] { return client.SaverOn(); }, 5000));
}

}  // namespace
