// The place of our window among the desktop's (platform/desktop/window_stacking.h), asked of a
// real window manager: openbox on Xvfb (run under with-display.sh).
#include "platform/desktop/window_stacking.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QWidget>
#include <QWindow>

#include "wait.h"
#include "x_client.h"

namespace {

using test::XClient;

XClient::WindowId IdOf(const QWidget& widget) {
  return static_cast<XClient::WindowId>(widget.internalWinId());
}

class WindowStackingTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_client.Connected());
    ASSERT_FALSE(m_client.Property(m_client.Root(), "_NET_SUPPORTING_WM_CHECK").empty())
        << "no window manager runs on the test's display";
    m_ours.setWindowTitle("ours");
    m_other.setWindowTitle("other");
    m_ours.setGeometry(100, 100, 400, 300);
    m_other.setGeometry(200, 150, 400, 300);
    m_ours.show();
    m_other.show();
    // Managed by the window manager, and mapped as far as Qt knows: Qt defers an activation
    // asked for before that, which would then come after the test's own requests. A window
    // manager that has only just started may take its time on a busy machine: neither window
    // was mapped after 10 s once, in a full run.
    ASSERT_TRUE(test::WaitUntil(
        [&] {
          return Index(m_ours) >= 0 && Index(m_other) >= 0 && m_ours.windowHandle()->isExposed() &&
                 m_other.windowHandle()->isExposed();
        },
        30000))
        << "stacked at " << Index(m_ours) << " and " << Index(m_other) << ", exposed "
        << m_ours.windowHandle()->isExposed() << " and " << m_other.windowHandle()->isExposed();
  }

  int Index(const QWidget& widget) { return m_client.StackingIndex(IdOf(widget)); }
  bool OursAbove() { return Index(m_ours) > Index(m_other); }
  static bool Xdotool(const QStringList& arguments) {
    return QProcess::execute("xdotool", arguments) == 0;
  }
  static bool Activate(const QWidget& widget) {
    return Xdotool({"windowactivate", QString::number(IdOf(widget))});
  }

  XClient m_client;
  QWidget m_ours;
  QWidget m_other;
};

TEST_F(WindowStackingTest, AboveStateComesAndGoesAndKeepsOurWindowOverTheActiveOne) {
  desktop::SetAboveOthers(&m_ours, true);
  ASSERT_TRUE(test::WaitUntil(
      [&] { return m_client.HasState(IdOf(m_ours), "_NET_WM_STATE_ABOVE"); }, 5000));
  ASSERT_TRUE(Activate(m_other));
  ASSERT_TRUE(test::WaitUntil([&] { return desktop::IsForeground(&m_other); }, 5000));
  EXPECT_TRUE(OursAbove());

  desktop::SetAboveOthers(&m_ours, false);
  EXPECT_TRUE(test::WaitUntil(
      [&] { return !m_client.HasState(IdOf(m_ours), "_NET_WM_STATE_ABOVE"); }, 5000));
}

TEST_F(WindowStackingTest, LowerToBottomPutsOurWindowUnderTheOther) {
  desktop::BringToFront(&m_ours);
  ASSERT_TRUE(test::WaitUntil([&] { return desktop::IsForeground(&m_ours) && OursAbove(); }, 5000));
  desktop::LowerToBottom(&m_ours);
  EXPECT_TRUE(test::WaitUntil([&] { return !OursAbove(); }, 5000));
  EXPECT_EQ(Index(m_ours), 0);
}

TEST_F(WindowStackingTest, ForegroundFollowsActivationAndBringToFrontWinsItBackEvenWhenMinimised) {
  ASSERT_TRUE(Activate(m_other));
  EXPECT_TRUE(test::WaitUntil(
      [&] { return desktop::IsForeground(&m_other) && !desktop::IsForeground(&m_ours); }, 5000));

  desktop::BringToFront(&m_ours);
  EXPECT_TRUE(test::WaitUntil(
      [&] { return desktop::IsForeground(&m_ours) && !desktop::IsForeground(&m_other); }, 5000));
  EXPECT_TRUE(OursAbove());

  // Minimised by the window manager, so that Qt's idea of the state comes from it: Qt's own
  // showMinimized() followed at once by a restore can leave Qt believing the window minimised.
  ASSERT_TRUE(Xdotool({"windowminimize", QString::number(IdOf(m_ours))}));
  ASSERT_TRUE(test::WaitUntil([&] { return m_ours.isMinimized(); }, 5000));
  desktop::BringToFront(&m_ours);
  EXPECT_TRUE(test::WaitUntil(
      [&] { return !m_ours.isMinimized() && desktop::IsForeground(&m_ours); }, 5000));
}

TEST(WindowStacking, AWindowNeverShownIsLeftAloneAndNoNativeWindowIsMade) {
  QWidget hidden;
  EXPECT_FALSE(desktop::IsForeground(&hidden));
  EXPECT_FALSE(desktop::IsForeground(nullptr));
  desktop::SetAboveOthers(&hidden, true);
  desktop::LowerToBottom(&hidden);
  desktop::BringToFront(&hidden);
  desktop::BringToFront(nullptr);
  EXPECT_FALSE(hidden.testAttribute(Qt::WA_WState_Created));
}

}  // namespace
