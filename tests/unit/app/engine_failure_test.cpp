// A movie that fails: its engine stops, or the movie cannot be loaded. The desktop gets its
// display mode back, the player is told, and after a crash may start the game again.
#include "tfrmmain_fixture.h"

namespace app {
namespace {

using Failure = flash::FlashObject::Failure;

const QString kStopped = "The game stopped unexpectedly. Start it again?";
const QString kStoppedAgain = "The game stopped unexpectedly again and will now close.";
const QString kNotLoaded = "The game could not be loaded and will now close.";

class EngineFailureTest : public TfrmMainTest {
 protected:
  EngineFailureTest() { m_shell.expectedBoxes = {kStopped, kStoppedAgain, kNotLoaded}; }

  // Creates and shows the window on a desktop of `screen`, and lets the first-show timers run.
  void Start(const QSize& screen) {
    m_screen.screen = screen;
    Create();
    m_form->FormShow();
    m_clock.Advance(3000);
  }
  void FullScreenCommand() {
    m_flash.PushFlashCall(Command("&lt;fullscreen param=&quot;true&quot;/&gt;"));
    m_clock.Advance(200);
  }
  // What the movie heard from `from` on.
  std::vector<QString> HeardSince(size_t from) const {
    return std::vector<QString>(m_flash.requests.begin() + from, m_flash.requests.end());
  }
};

TEST_F(EngineFailureTest, ACrashInFullScreenGivesTheDesktopItsModeBackAndAsksToStartAgain) {
  Start({1366, 768});
  ASSERT_TRUE(m_surface.initialized);
  m_flash.Fail(Failure::EngineStopped);
  EXPECT_FALSE(m_surface.initialized);
  EXPECT_FALSE(m_form->state().fullScreenState);
  EXPECT_EQ(m_window.border, test::FakeFormWindow::BorderStyle::Single);
  EXPECT_FALSE(m_window.stayOnTop);
  EXPECT_EQ(m_window.broughtToFront, 1);
  EXPECT_EQ(m_shell.questions, QStringList{kStopped});
  EXPECT_TRUE(m_shell.exitCodes.isEmpty());
  // Nothing switches back while the player decides.
  m_clock.Advance(60000);
  EXPECT_FALSE(m_surface.initialized);
  EXPECT_EQ(m_shell.userActivity, 0);
  EXPECT_EQ(m_flash.restarts, 0);
}

// Started again, the movie hears what it heard when the program started, and the window
// returns to where the first show put it, whatever the player did in between.
TEST_F(EngineFailureTest, StartingAgainRepeatsTheStartOfTheProgram) {
  struct Case {
    const char* name;
    QSize screen;
    bool fullScreenByCommand;  // the movie switched to full screen before the crash
  };
  const Case cases[] = {
      {"a desktop of the movie's size, full screen from the start", {1366, 768}, false},
      {"a wide desktop, windowed at the start, full screen by command", {1920, 1080}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    m_flash.requests.clear();
    m_flash.restarts = 0;
    m_surface = test::FakeDisplaySurface();
    m_window = test::FakeFormWindow();
    m_shell.Reset();
    Start(c.screen);
    const std::vector<QString> firstStart = m_flash.requests;
    const QSize firstMode = m_surface.mode;
    const QSize firstClient = m_window.client;
    const QPoint firstPlace = m_window.topLeft;
    if (c.fullScreenByCommand) FullScreenCommand();
    ASSERT_TRUE(m_surface.initialized);

    m_flash.Fail(Failure::EngineStopped);
    const size_t mark = m_flash.requests.size();
    m_shell.Answer(true);
    EXPECT_EQ(m_flash.restarts, 1);
    m_clock.Advance(3000);
    EXPECT_EQ(HeardSince(mark), firstStart);
    EXPECT_EQ(m_surface.mode, firstMode);
    EXPECT_EQ(m_window.client, firstClient);
    EXPECT_EQ(m_window.topLeft, firstPlace);
    EXPECT_TRUE(m_shell.exitCodes.isEmpty());
    EXPECT_TRUE(m_shell.menuKeyGrabbed);
  }
}

TEST_F(EngineFailureTest, NotStartingAgainEndsTheGameTheNormalWay) {
  Start({1366, 768});
  m_flash.Fail(Failure::EngineStopped);
  m_shell.Answer(false);
  EXPECT_EQ(m_shell.exitCodes, QList<int>{0});
  EXPECT_FALSE(m_shell.menuKeyGrabbed);
  EXPECT_FALSE(m_shell.screenSaverInhibited);
  EXPECT_EQ(m_flash.restarts, 0);
  EXPECT_FALSE(m_surface.initialized);
}

TEST_F(EngineFailureTest, AnotherCrashSoonAfterAStartAgainEndsTheGameWithAMessage) {
  struct Case {
    int afterMs;  // from the start again to the next crash
    bool asksAgain;
  };
  for (const Case c : {Case{29999, false}, Case{30000, true}}) {
    SCOPED_TRACE(c.afterMs);
    m_shell.Reset();
    m_flash.restarts = 0;
    Start({1366, 768});
    m_flash.Fail(Failure::EngineStopped);
    m_shell.Answer(true);
    m_clock.Advance(c.afterMs);
    ASSERT_TRUE(m_surface.initialized);  // full screen again
    m_flash.Fail(Failure::EngineStopped);
    EXPECT_FALSE(m_surface.initialized);
    if (c.asksAgain) {
      EXPECT_EQ(m_shell.questions, (QStringList{kStopped, kStopped}));
      EXPECT_TRUE(m_shell.told.isEmpty());
      continue;
    }
    EXPECT_EQ(m_shell.questions, QStringList{kStopped});
    EXPECT_EQ(m_shell.told, QStringList{kStoppedAgain});
    EXPECT_TRUE(m_shell.exitCodes.isEmpty());  // not before the player has read it
    m_shell.CloseTold();
    EXPECT_EQ(m_shell.exitCodes, QList<int>{0});
    EXPECT_FALSE(m_shell.menuKeyGrabbed);
    EXPECT_EQ(m_flash.restarts, 1);
  }
}

TEST_F(EngineFailureTest, AMovieThatCannotBeLoadedEndsTheGameWithAMessage) {
  Start({1366, 768});
  ASSERT_TRUE(m_surface.initialized);
  m_flash.Fail(Failure::MovieNotLoaded);
  EXPECT_FALSE(m_surface.initialized);
  EXPECT_TRUE(m_shell.questions.isEmpty());
  EXPECT_EQ(m_shell.told, QStringList{kNotLoaded});
  EXPECT_TRUE(m_shell.exitCodes.isEmpty());
  m_shell.CloseTold();
  EXPECT_EQ(m_shell.exitCodes, QList<int>{0});
  EXPECT_FALSE(m_shell.menuKeyGrabbed);
  EXPECT_FALSE(m_shell.screenSaverInhibited);
  EXPECT_EQ(m_flash.restarts, 0);
}

TEST_F(EngineFailureTest, LeavingWhileTheMovieIsStoppedAsksItNothing) {
  // Closed while the question is open: at once, without the movie's exit request.
  Start({1920, 1080});
  m_flash.Fail(Failure::EngineStopped);
  const size_t mark = m_flash.requests.size();
  EXPECT_TRUE(m_form->FormCloseQuery());
  EXPECT_TRUE(HeardSince(mark).empty());

  // A crash after the player asked to leave: the game ends without a question.
  m_shell.Reset();
  Start({1920, 1080});
  EXPECT_FALSE(m_form->FormCloseQuery());
  m_flash.Fail(Failure::EngineStopped);
  EXPECT_TRUE(m_shell.questions.isEmpty());
  EXPECT_EQ(m_shell.exitCodes, QList<int>{0});
}

}  // namespace
}  // namespace app
