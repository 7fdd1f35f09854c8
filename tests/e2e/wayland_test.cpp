// The real vorn on a Wayland compositor (weston): on pure Wayland, with and without a seat, and
// in a Wayland session that also has an X server (XWayland), where it takes X11.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonObject>

#include "compositor.h"
#include "host_requests.h"
#include "qstring_printer.h"
#include "vorn_process.h"

namespace {

using test::Compositor;
using test::Request;
using test::VornProcess;

// What vorn's log says of a desktop that is not X11, and of a compositor without a seat.
const QString kLacks = "lets no program take the Menu key";
const QString kNoSeat = "the compositor offers no seat";

QJsonObject Call(const QString& name, const QString& argument) {
  return QJsonObject{{"call", name}, {"args", QJsonArray{argument}}};
}

// Starts vorn on the compositor alone: no X server to fall back on.
bool StartOnWayland(VornProcess& vorn, const Compositor& weston) {
  vorn.UnsetEnvironment("DISPLAY");
  vorn.UnsetEnvironment("QT_QPA_PLATFORM");
  return vorn.Start({}, QString(), weston.ClientEnvironment());
}

class PureWayland : public testing::TestWithParam<Compositor::Seat> {};

// Without a seat, Qt's text input followed the missing seat as soon as the engine's view asked
// for an input method, and the program died before the movie could save anything.
TEST_P(PureWayland, TheGameStartsSavesAndExits) {
  Compositor weston({1920, 1080}, GetParam());
  ASSERT_TRUE(weston.Running());
  VornProcess vorn;
  vorn.WriteConfig("SaveDir=GAME\r\n");
  // Once the window has shown (the width comes after the first show): a save, then the exit.
  vorn.WriteScript(QJsonObject{
      {"on", QJsonObject{
                 {"setWidth", QJsonArray{Call("command", "<data fileName=\"slot1\">level 7</data>"),
                                         Call("command", "<exit/>")}}}}});
  ASSERT_TRUE(StartOnWayland(vorn, weston));
  EXPECT_EQ(vorn.WaitForExit(60000), 0) << vorn.Trace().join('\n');
  const QString save = vorn.DataHome() + "/Oxtander/GAME/SAVE/";
  const QStringList sent = vorn.CallsToMovie();
  EXPECT_TRUE(sent.contains(Request("setAppPath", "file://" + save))) << sent.join('\n');
  EXPECT_TRUE(sent.contains(Request("useCheats", "false")));
  EXPECT_TRUE(test::ReadBytes(save + "slot1").contains("level 7"));
  const QStringList log = vorn.Log();
  EXPECT_EQ(log.filter(kLacks).size(), 1) << log.join('\n');
  EXPECT_EQ(log.filter(kNoSeat).size(), GetParam() == Compositor::Seat::kNone ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Seats, PureWayland,
                         testing::Values(Compositor::Seat::kNone, Compositor::Seat::kX11),
                         [](const auto& info) {
                           return info.param == Compositor::Seat::kNone ? "WithoutASeat"
                                                                        : "WithASeat";
                         });

// The compositor keeps its resolution: full screen where the game's size is the screen's,
// through the compositor's full-screen state; elsewhere the mode switch is refused, the game
// is told, and the window stays windowed.
TEST(Wayland, FullScreenOnlyAtTheScreensOwnSize) {
  const struct {
    QSize screen;
    QString told;
    QString window;
  } cases[] = {
      {{1366, 768}, "true", "the window is full screen"},
      {{1280, 1024}, "false", "full screen at 1024x768 refused"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.screen.width() << "x" << c.screen.height());
    Compositor weston(c.screen, Compositor::Seat::kNone);
    ASSERT_TRUE(weston.Running());
    VornProcess vorn;
    ASSERT_TRUE(StartOnWayland(vorn, weston));
    const QString told = Request("checkFullScreen", c.told);
    ASSERT_TRUE(test::WaitUntil([&] { return vorn.CallsToMovie().contains(told); }, 60000))
        << vorn.Trace().join('\n');
    EXPECT_TRUE(test::WaitUntil([&] { return !vorn.Log().filter(c.window).isEmpty(); }, 20000))
        << vorn.Log().join('\n');
    EXPECT_TRUE(vorn.Running());
  }
}

// In a Wayland session with an X server at hand every feature is there: vorn takes X11.
TEST(Wayland, WithXWaylandTheProgramTakesX11) {
  Compositor weston({1920, 1080}, Compositor::Seat::kNone, true);
  ASSERT_TRUE(weston.Running());
  const QString xwayland = weston.XwaylandDisplay();
  ASSERT_FALSE(xwayland.isEmpty()) << test::ReadBytes(weston.LogPath()).toStdString();
  VornProcess vorn;
  vorn.UnsetEnvironment("QT_QPA_PLATFORM");
  ASSERT_TRUE(vorn.Start({}, xwayland, weston.ClientEnvironment()));
  // An X11 window, on XWayland's display.
  EXPECT_FALSE(vorn.WindowId(60000).isEmpty()) << vorn.Log().join('\n');
  ASSERT_TRUE(vorn.WaitForTrace("setOptions"));
  EXPECT_TRUE(vorn.Log().filter(kLacks).isEmpty());
}

}  // namespace
