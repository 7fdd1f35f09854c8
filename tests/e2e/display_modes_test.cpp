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
  ASSERT_TRUE(vorn.start());
  ASSERT_TRUE(vorn.waitForTrace("name=\"setWidth\""));
  const QString id = vorn.windowId();
  EXPECT_EQ(vorn.windowInfo(id, "Width"), 1366);
  EXPECT_EQ(vorn.windowInfo(id, "Height"), 768);
  EXPECT_NEAR(vorn.windowInfo(id, "Absolute upper-left X") + 683, 960, 8);
  EXPECT_NEAR(vorn.windowInfo(id, "Absolute upper-left Y") + 384, 540, 30);
  EXPECT_TRUE(vorn.callsToMovie().filter("checkFullScreen").isEmpty());
  EXPECT_TRUE(vorn.callsToMovie().contains(Request("setWidth", "1366")));
}

TEST(DisplayModes, ADesktopOfTheMoviesSizeRunsItFullScreen) {
  test::VirtualDisplay display("1366x768", WITH_XORG_DUMMY);
  VornProcess vorn;
  ASSERT_TRUE(vorn.start({}, display.name()));
  ASSERT_TRUE(test::WaitUntil(
      [&] { return vorn.callsToMovie().count(Request("checkFullScreen", "true")) == 2; }, 20000))
      << vorn.trace().join('\n');
  const QString id = vorn.windowId();
  EXPECT_EQ(vorn.windowInfo(id, "Absolute upper-left X"), 0);
  EXPECT_EQ(vorn.windowInfo(id, "Absolute upper-left Y"), 0);
  EXPECT_EQ(vorn.windowInfo(id, "Width"), 1366);
  EXPECT_EQ(vorn.windowInfo(id, "Height"), 768);
  EXPECT_EQ(vorn.screenSize(), "1366 x 768");
}

TEST(DisplayModes, NoCheckFSKeepsTheWindowOnADesktopOfTheMoviesSize) {
  test::VirtualDisplay display("1366x768", WITH_XORG_DUMMY);
  VornProcess vorn;
  ASSERT_TRUE(vorn.start({"noCheckFS"}, display.name()));
  ASSERT_TRUE(vorn.waitForTrace("name=\"setWidth\""));
  EXPECT_TRUE(vorn.callsToMovie().filter("checkFullScreen").isEmpty());
  EXPECT_EQ(vorn.windowInfo(vorn.windowId(), "Width"), 1366);
}

TEST(DisplayModes, ANarrowDesktopSwitchesTo1024By768AndGetsItsModeBackAfterExit) {
  test::VirtualDisplay display("1280x1024", WITH_XORG_DUMMY);
  VornProcess vorn;
  vorn.writeScript(QJsonObject{
      {"on",
       QJsonObject{{"externalExit", QJsonArray{QJsonObject{{"call", "command"},
                                                           {"args", QJsonArray{"<exit/>"}}}}}}}});
  ASSERT_TRUE(vorn.start({}, display.name()));
  ASSERT_TRUE(test::WaitUntil(
      [&] { return vorn.callsToMovie().count(Request("checkFullScreen", "true")) == 2; }, 20000))
      << vorn.trace().join('\n');
  EXPECT_EQ(vorn.screenSize(), "1024 x 768");
  EXPECT_TRUE(vorn.callsToMovie().contains(Request("setWidth", "1024")));
  ASSERT_TRUE(vorn.closeWindow());
  EXPECT_EQ(vorn.waitForExit(10000), 0);
  EXPECT_EQ(vorn.screenSize(), "1280 x 1024");
}

}  // namespace
