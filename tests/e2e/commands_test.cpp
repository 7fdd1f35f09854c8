// The movie's commands carried out by the real vorn: the probe movie makes the calls a game
// makes, and the test looks at the save folder, the protocol trace and the browser.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonObject>
#include <cstdlib>

#include "host_requests.h"
#include "qstring_printer.h"
#include "vorn_process.h"

namespace {

using test::ReadBytes;
using test::Request;

using test::VornProcess;

// One scripted call for the probe movie: a function name and a one-element argument list.
QJsonObject Call(const QString& name, const QString& argument) {
  return QJsonObject{{"call", name}, {"args", QJsonArray{argument}}};
}

// Wraps `actions` with a delay in milliseconds, under the keys the probe script reads.
QJsonObject After(int ms, const QJsonArray& actions) {
  return QJsonObject{{"delayMs", ms}, {"then", actions}};
}

TEST(Commands, SavesAreWrittenAndDeletedByteForByte) {
  VornProcess vorn;
  vorn.WriteConfig("SaveDir=GAME\r\n");
  vorn.WriteScript(QJsonObject{
      {"onStart",
       QJsonArray{
           Call("command", "<data fileName=\"slot1\"><p name=\"A&B\">x\ny</p></data>"),
           Call("command", "<data fileName=\"profiles/p1\">caf\u00e9 \u20ac \u4e2d</data>"),
           Call("command", "<data fileName=\"gone\">soon deleted</data>"),
           Call("command", "<delete fileName=\"gone\"/>"),
           Call("command", "<data fileName=\"../outside\">no</data>"),
           QJsonObject{{"call", "done"}},
       }}});
  ASSERT_TRUE(vorn.Start());
  // Waits for the script's final call to show in the trace; on a timeout the whole trace is
  // printed.
  ASSERT_TRUE(vorn.WaitForTrace("name=\"done\"")) << vorn.Trace().join('\n');
  const QString save = vorn.DataHome() + "/Oxtander/GAME/SAVE/";
  // The text arrives escaped as entities and is stored that way; the newline inside becomes CR LF,
  // and a final CR LF is added.
  EXPECT_EQ(ReadBytes(save + "slot1"),
            "&lt;data fileName=&quot;slot1&quot;&gt;&lt;p name=&quot;A&amp;B&quot;&gt;x\r\n"
            "y&lt;/p&gt;&lt;/data&gt;\r\n");
  // The missing "profiles" level is created as the innermost folder; the code page lacks the last
  // character, so it is stored as '?'.
  EXPECT_EQ(ReadBytes(save + "profiles/p1"),
            "&lt;data fileName=&quot;profiles/p1&quot;&gt;caf\xE9 \x80 ?&lt;/data&gt;\r\n");
  EXPECT_FALSE(QFile::exists(save + "gone"));
  // Where "../outside" would land if the name were not refused.
  EXPECT_FALSE(QFile::exists(vorn.DataHome() + "/Oxtander/GAME/outside"));
}

TEST(Commands, BeforeLoadGivesOneWidthAndExitClosesWithoutAsking) {
  VornProcess vorn;
  vorn.WriteScript(
      QJsonObject{{"onStart", QJsonArray{After(1500, {Call("command", "<beforeLoad/>")}),
                                         After(2500, {Call("command", "<exit/>")})}}});
  ASSERT_TRUE(vorn.Start());
  ASSERT_TRUE(vorn.WaitForTrace("probeReady"));
  // The setWidth calls seen once the probe is ready are the baseline; beforeLoad must add exactly
  // one.
  const int widthsBefore = vorn.CallsToMovie().filter("name=\"setWidth\"").size();
  EXPECT_EQ(vorn.WaitForExit(20000), 0);
  EXPECT_EQ(vorn.CallsToMovie().filter("name=\"setWidth\"").size(), widthsBefore + 1)
      << vorn.Trace().join('\n');
  // No externalExit call reaches the movie: exit closes without asking it first.
  EXPECT_TRUE(vorn.CallsToMovie().filter("externalExit").isEmpty());
}

TEST(Commands, TheSurveyAddressOpensAtExit) {
  VornProcess vorn;
  const QString browserLog = vorn.InstallPath("browser.log");
  // A browser script is written into bin, which comes first on PATH; it records the address it
  // receives in browser.log.
  ASSERT_TRUE(test::WriteStandInBrowser(vorn.InstallPath("bin"), browserLog));
  vorn.WriteScript(QJsonObject{
      {"onStart",
       QJsonArray{Call("command", "<setSurveyURL param=\"https://example.org/s?a=1&amp;b=2\"/>"),
                  After(500, {Call("command", "<exit/>")})}}});
  ASSERT_TRUE(vorn.Start({}, QString(),
                         {{"PATH", vorn.InstallPath("bin") + ":" + qEnvironmentVariable("PATH")}}));
  EXPECT_EQ(vorn.WaitForExit(20000), 0);
  // The browser starts at exit and may write its log after vorn has gone, so the test waits for
  // it.
  EXPECT_TRUE(test::WaitUntil([&] { return QFile::exists(browserLog); }, 5000));
  // The &amp; in the command's parameter reaches the browser as a plain &.
  EXPECT_EQ(ReadBytes(browserLog), "https://example.org/s?a=1&b=2\n");
}

TEST(Commands, FullScreenBothWays) {
  // A virtual X display of 1920 by 1080, whose mode the full-screen switch can change.
  test::VirtualDisplay display("1920x1080", WITH_XORG_DUMMY);
  ASSERT_FALSE(display.Name().isEmpty());
  VornProcess vorn;
  // Both commands pass "true", and the checks below expect the second one to bring the window
  // back.
  vorn.WriteScript(QJsonObject{
      {"onStart", QJsonArray{After(1500, {Call("command", "<fullscreen param=\"true\"/>")}),
                             After(4500, {Call("command", "<fullscreen param=\"true\"/>")})}}});
  ASSERT_TRUE(vorn.Start({}, display.Name()));
  ASSERT_TRUE(vorn.WaitForTrace("probeReady"));
  // Before the switch the window is 1366 wide.
  EXPECT_EQ(vorn.WindowInfo(vorn.WindowId(), "Width"), 1366);

  // Full screen: the output switched to the movie's size, the window covering it.
  ASSERT_TRUE(test::WaitUntil(
      [&] { return vorn.CallsToMovie().contains(Request("checkFullScreen", "true")); }, 10000))
      << vorn.Trace().join('\n');
  EXPECT_EQ(vorn.ScreenSize(), "1366 x 768");
  QString id = vorn.WindowId();  // a new border means a new native window
  EXPECT_EQ(vorn.WindowInfo(id, "Absolute upper-left X"), 0);
  EXPECT_EQ(vorn.WindowInfo(id, "Absolute upper-left Y"), 0);
  EXPECT_EQ(vorn.WindowInfo(id, "Width"), 1366);

  // And back: the desktop's mode again, the window 1024 by 768 and centred. The width report
  // is the marker: vorn sends it once it has placed the window back, after everything the
  // return did.
  ASSERT_TRUE(test::WaitUntil(
      [&] { return vorn.CallsToMovie().contains(Request("setWidth", "1024")); }, 20000))
      << vorn.Trace().join('\n');
  // Only entering full screen reports checkFullScreen; leaving it sends none.
  EXPECT_EQ(vorn.CallsToMovie().filter("checkFullScreen").size(), 1) << vorn.Trace().join('\n');
  EXPECT_EQ(vorn.ScreenSize(), "1920 x 1080");
  // The window manager follows in its own time.
  EXPECT_TRUE(test::WaitUntil(
      [&] {
        id = vorn.WindowId();
        // The left edge plus 512, half of 1024, is the window's centre; it must come within 8
        // pixels of 960, the centre of the 1920-wide screen.
        return vorn.WindowInfo(id, "Width") == 1024 &&
               std::abs(vorn.WindowInfo(id, "Absolute upper-left X") + 512 - 960) <= 8;
      },
      10000));
  EXPECT_EQ(vorn.WindowInfo(id, "Width"), 1024);
  EXPECT_EQ(vorn.WindowInfo(id, "Height"), 768);
  EXPECT_NEAR(vorn.WindowInfo(id, "Absolute upper-left X") + 512, 960, 8);
}

}  // namespace
