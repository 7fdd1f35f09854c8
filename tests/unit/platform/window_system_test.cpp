/*
 * Checks the Qt platform and input method chosen from the environment: an X display gives xcb, a
 * Wayland display alone gives wayland, and a platform or input method the player set stays as it
 * is, shown by an empty choice. The seat callback is asked only in the pure Wayland case, and
 * without a seat the input method becomes none.
 */
#include "platform/desktop/window_system.h"

#include <gtest/gtest.h>

namespace desktop {
namespace {

// The seat callback's answer and the number of times it was asked, reset before each case so the
// case can check that count.
int g_seatQuestions = 0;
bool g_seat = false;
bool AnswerSeat(const QByteArray&) {
  ++g_seatQuestions;
  return g_seat;
}

TEST(WindowSystem, X11WhereAnXServerIsReachableUnlessThePlayerChose) {
  const struct {
    const char* name;
    WindowSystemEnvironment environment;
    bool seat;
    QByteArray platform;
    QByteArray inputMethod;
    int seatQuestions;
  } cases[] = {
      {"X11 desktop", {"", ":0", "", ""}, false, "xcb", "", 0},
      {"XWayland in a Wayland session", {"", ":1", "wayland-0", ""}, false, "xcb", "", 0},
      {"the player's platform stands", {"wayland", ":1", "wayland-0", ""}, false, "", "", 0},
      {"the player's platform stands without a seat",
       {"wayland", "", "wayland-0", ""},
       false,
       "",
       "",
       0},
      {"pure Wayland with a seat", {"", "", "wayland-0", ""}, true, "wayland", "", 1},
      {"pure Wayland without a seat", {"", "", "wayland-0", ""}, false, "wayland", "none", 1},
      {"the player's input method stands", {"", "", "wayland-0", "ibus"}, false, "wayland", "", 0},
      {"no display at all: Qt's own default", {"", "", "", ""}, false, "", "", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    g_seat = c.seat;
    g_seatQuestions = 0;
    const WindowSystemChoice choice = ChooseWindowSystem(c.environment, AnswerSeat);
    EXPECT_EQ(choice.platform, c.platform);
    EXPECT_EQ(choice.inputMethod, c.inputMethod);
    EXPECT_EQ(g_seatQuestions, c.seatQuestions);
  }
}

}  // namespace
}  // namespace desktop
