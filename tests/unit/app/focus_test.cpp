// Pause and resume with the foreground, the keys the movie hears, and the desktop services.
#include "tfrmmain_fixture.h"

namespace app {
namespace {

using flash::InputMessage;

const QString kPause = Request("externalPause", "\"pause\"");
const QString kUnpause = Request("externalUnPause", "\"unpause\"");
const QString kEscape = Request("externalEscape", "\"escape\"");
const QString kFullScreenKey = Request("externalEscape", "fs");

class FocusTest : public TfrmMainTest {
 protected:
  void SetUp() override {
    TfrmMainTest::SetUp();
    Create();
    m_form->FormShow();
    m_clock.Advance(2000);  // first-show timers done
    m_mark = m_flash.requests.size();
  }
  // What the movie heard since the last call.
  std::vector<QString> Heard() {
    std::vector<QString> out(m_flash.requests.begin() + m_mark, m_flash.requests.end());
    m_mark = m_flash.requests.size();
    return out;
  }
  void Key(InputMessage::Type type, int key, std::uint8_t modifiers = 0, bool autoRepeat = false) {
    InputMessage m;
    m.type = type;
    m.key = key;
    m.modifiers = modifiers;
    m.autoRepeat = autoRepeat;
    m_flash.PushInput(m);
  }
  size_t m_mark = 0;
};

TEST_F(FocusTest, LosingAndRegainingTheForegroundWindowed) {
  m_window.foreground = false;
  m_form->ActivationChange();
  EXPECT_EQ(Heard(), std::vector<QString>{kPause});
  EXPECT_EQ(m_window.state, FormWindow::WindowState::Normal);  // windowed: left where it is
  EXPECT_FALSE(m_window.topmost);
  EXPECT_EQ(m_window.sentToBottom, 1);

  m_window.client = QSize(1366, 700);
  m_window.foreground = true;
  m_form->ActivationChange();
  EXPECT_EQ(Heard(), std::vector<QString>{kUnpause});
  EXPECT_EQ(m_window.client.height(), 768);
  EXPECT_EQ(m_form->displayModes().FlashGeometry().top(), 0);
  EXPECT_EQ(m_form->displayModes().FlashGeometry().height(), 768);
  EXPECT_TRUE(m_window.topmost);
  EXPECT_EQ(m_window.broughtToFront, 1);
  m_clock.Advance(60000);
  EXPECT_EQ(m_shell.userActivity, 0);  // no simulated activity while windowed
  // Nothing is de-duplicated.
  m_form->ActivationChange();
  EXPECT_EQ(Heard(), std::vector<QString>{kUnpause});
}

TEST_F(FocusTest, InFullScreenTheWindowMinimisesAndKeepsTheDesktopAwake) {
  m_form->displayModes().DisplaySwitch(true, false);
  m_clock.Advance(20000);
  EXPECT_EQ(m_shell.userActivity, 1);

  m_window.foreground = false;
  m_form->ActivationChange();
  EXPECT_EQ(m_window.state, FormWindow::WindowState::Minimised);
  m_clock.Advance(60000);
  EXPECT_EQ(m_shell.userActivity, 1);  // not in the background

  m_window.foreground = true;
  m_form->ActivationChange();
  EXPECT_EQ(m_window.state, FormWindow::WindowState::Normal);
  m_clock.Advance(20000);
  EXPECT_EQ(m_shell.userActivity, 2);
}

TEST_F(FocusTest, DeactivationWhileMinimisedWithTheFullScreenPreferenceKeepsTheDesktopSize) {
  m_form->state().fullScreenPreference = true;
  m_window.state = FormWindow::WindowState::Minimised;
  m_screen.screen = QSize(1600, 900);
  m_window.foreground = false;
  m_form->ActivationChange();
  EXPECT_EQ(m_form->state().savedDesktopWidth, 1600);
  EXPECT_EQ(m_form->state().savedDesktopHeight, 900);
}

TEST_F(FocusTest, ATitleBarMinimiseGivesTwoPausesAndTimer2OneMoreOncePerRun) {
  m_form->WMSysCommand(0xF020);
  m_form->WMSysCommand(0xF120);  // restore: nothing of its own
  m_window.state = FormWindow::WindowState::Minimised;
  m_window.foreground = false;
  m_form->ActivationChange();
  EXPECT_EQ(Heard(), (std::vector<QString>{kPause, kPause}));
  m_clock.Advance(1000);
  EXPECT_EQ(Heard(), std::vector<QString>{kPause});
  m_window.state = FormWindow::WindowState::Normal;
  m_clock.Advance(3000);
  m_window.state = FormWindow::WindowState::Minimised;
  m_clock.Advance(3000);
  EXPECT_TRUE(Heard().empty());
  EXPECT_FALSE(m_form->focusInput().Timer3->enabled());
}

// The movie hears its pause while the engine still runs, and its unpause once it runs again.
TEST_F(FocusTest, MinimisedTheEngineIsSuspendedBetweenThePauseAndTheUnpause) {
  using Suspensions = std::vector<std::pair<size_t, bool>>;
  const size_t before = m_flash.requests.size();
  m_form->WMSysCommand(0xF020);
  EXPECT_EQ(Heard(), std::vector<QString>{kPause});
  EXPECT_EQ(m_flash.suspensions, (Suspensions{{before + 1, true}}));

  // Shown again by the foreground: the engine goes on, then the movie hears the unpause.
  m_window.state = FormWindow::WindowState::Minimised;
  m_window.foreground = true;
  m_form->ActivationChange();
  EXPECT_EQ(Heard(), std::vector<QString>{kUnpause});
  ASSERT_EQ(m_flash.suspensions.size(), 2u);
  EXPECT_EQ(m_flash.suspensions.back(), std::make_pair(before + 1, false));

  // Shown again without the foreground: the engine goes on, the game stays paused.
  m_form->WMSysCommand(0xF020);
  m_form->WindowRestored();
  EXPECT_EQ(Heard(), std::vector<QString>{kPause});
  EXPECT_EQ(m_flash.suspensions.back(), std::make_pair(before + 3, false));
}

TEST_F(FocusTest, EscapeOncePerPressAndTheFullScreenKeyOnTheReleaseOfAltEnter) {
  using T = InputMessage::Type;
  constexpr bool kRepeat = true;
  Key(T::KeyDown, Qt::Key_Escape);
  Key(T::KeyDown, Qt::Key_Escape, 0, kRepeat);  // held, as platforms that repeat the press alone
  // X11 repeats a held key as a release and a press.
  Key(T::KeyUp, Qt::Key_Escape, 0, kRepeat);
  Key(T::KeyDown, Qt::Key_Escape, 0, kRepeat);
  EXPECT_EQ(Heard(), std::vector<QString>{kEscape});
  Key(T::KeyUp, Qt::Key_Escape);
  Key(T::KeyDown, Qt::Key_Escape);
  EXPECT_EQ(Heard(), std::vector<QString>{kEscape});
  Key(T::KeyUp, Qt::Key_Escape);

  const struct {
    int key;
    std::uint8_t modifiers;
    bool sends;
  } enters[] = {
      {Qt::Key_Return, InputMessage::kAlt, true},
      {Qt::Key_Enter, InputMessage::kAlt, true},
      {Qt::Key_Return, InputMessage::kControl, false},
      {Qt::Key_Return, InputMessage::kShift, false},
      {Qt::Key_Return, 0, false},
  };
  for (const auto& e : enters) {
    Key(T::KeyDown, e.key, e.modifiers);
    Key(T::KeyUp, e.key, e.modifiers, kRepeat);  // still held
    Key(T::KeyDown, e.key, e.modifiers, kRepeat);
    EXPECT_TRUE(Heard().empty());  // nothing on the press
    Key(T::KeyUp, e.key, e.modifiers);
    EXPECT_EQ(Heard(), e.sends ? std::vector<QString>{kFullScreenKey} : std::vector<QString>{});
  }
}

TEST_F(FocusTest, TheDesktopServicesLastUntilTheExitRoutine) {
  EXPECT_TRUE(m_shell.screenSaverInhibited);
  EXPECT_TRUE(m_shell.menuKeyGrabbed);
  m_form->FormClose();
  EXPECT_FALSE(m_shell.screenSaverInhibited);
  EXPECT_FALSE(m_shell.menuKeyGrabbed);
}

}  // namespace
}  // namespace app
