// Windowed or full screen, as the real vorn decides at its first show on real X servers.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonObject>

#include "host_requests.h"
#include "qstring_printer.h"
#include "vorn_process.h"

namespace {

using test::Request;

using test::VornProcess;

TEST(DisplayModes, AWideDesktopGetsACentredWindowOfTheMoviesSize) {
  VornProcess vorn;  // the test's own display: 1920 by 1080
  ASSERT_TRUE(vorn.Start());
  ASSERT_TRUE(vorn.WaitForTrace("name=\"setWidth\""));
  const QString id = vorn.WindowId();
  EXPECT_EQ(vorn.WindowInfo(id, "Width"), 1366);
  EXPECT_EQ(vorn.WindowInfo(id, "Height"), 768);
  // The window's centre is its upper-left corner plus half its size (683 = 1366/2, 384 = 768/2),
  // and it should land near the 1920 by 1080 desktop's centre, 960 by 540, with 8 pixels of slack
  // across and 30 down.
  EXPECT_NEAR(vorn.WindowInfo(id, "Absolute upper-left X") + 683, 960, 8);
  EXPECT_NEAR(vorn.WindowInfo(id, "Absolute upper-left Y") + 384, 540, 30);
  // In a window, no full-screen check ever reaches the movie.
  EXPECT_TRUE(vorn.CallsToMovie().filter("checkFullScreen").isEmpty());
  EXPECT_TRUE(vorn.CallsToMovie().contains(Request("setWidth", "1366")));
}

TEST(DisplayModes, ADesktopOfTheMoviesSizeRunsItFullScreen) {
  test::VirtualDisplay display("1366x768", WITH_XORG_DUMMY);
  VornProcess vorn;
  ASSERT_TRUE(vorn.Start({}, display.Name()));
  // Waits until the movie has been sent checkFullScreen "true" twice, dumping vorn's trace on
  // timeout.
  ASSERT_TRUE(test::WaitUntil(
      [&] { return vorn.CallsToMovie().count(Request("checkFullScreen", "true")) == 2; }, 20000))
      << vorn.Trace().join('\n');
  const QString id = vorn.WindowId();
  EXPECT_EQ(vorn.WindowInfo(id, "Absolute upper-left X"), 0);
  EXPECT_EQ(vorn.WindowInfo(id, "Absolute upper-left Y"), 0);
  EXPECT_EQ(vorn.WindowInfo(id, "Width"), 1366);
  EXPECT_EQ(vorn.WindowInfo(id, "Height"), 768);
  // The desktop keeps its own mode, since it already matches the movie.
  EXPECT_EQ(vorn.ScreenSize(), "1366 x 768");
}

TEST(DisplayModes, NoCheckFSKeepsTheWindowOnADesktopOfTheMoviesSize) {
  test::VirtualDisplay display("1366x768", WITH_XORG_DUMMY);
  VornProcess vorn;
  // The noCheckFS option alone keeps vorn windowed where the previous test went full screen.
  ASSERT_TRUE(vorn.Start({"noCheckFS"}, display.Name()));
  ASSERT_TRUE(vorn.WaitForTrace("name=\"setWidth\""));
  EXPECT_TRUE(vorn.CallsToMovie().filter("checkFullScreen").isEmpty());
  EXPECT_EQ(vorn.WindowInfo(vorn.WindowId(), "Width"), 1366);
}

TEST(DisplayModes, ANarrowDesktopSwitchesTo1024By768AndGetsItsModeBackAfterExit) {
  test::VirtualDisplay display("1280x1024", WITH_XORG_DUMMY);
  VornProcess vorn;
  // The probe script answers externalExit with an exit command, so closing the window ends vorn.
  vorn.WriteScript(QJsonObject{
      {"on",
       QJsonObject{{"externalExit", QJsonArray{QJsonObject{{"call", "command"},
                                                           {"args", QJsonArray{"<exit/>"}}}}}}}});
  ASSERT_TRUE(vorn.Start({}, display.Name()));
  ASSERT_TRUE(test::WaitUntil(
      [&] { return vorn.CallsToMovie().count(Request("checkFullScreen", "true")) == 2; }, 20000))
      << vorn.Trace().join('\n');
  // 1280 by 1024 lacks the movie's size, so the screen switches to 1024 by 768 and the movie's
  // width follows.
  EXPECT_EQ(vorn.ScreenSize(), "1024 x 768");
  EXPECT_TRUE(vorn.CallsToMovie().contains(Request("setWidth", "1024")));
  ASSERT_TRUE(vorn.CloseWindow());
  EXPECT_EQ(vorn.WaitForExit(10000), 0);
  // Only after vorn has exited with 0 is the earlier mode expected back.
  EXPECT_EQ(vorn.ScreenSize(), "1280 x 1024");
}

}  // namespace
