/*
 * Exercises the main window's logic on the headless host. Creation writes the save folder and
 * sends the start calls, and closing waits for the movie's exit command or gives up after five
 * seconds. The first show chooses windowed or full-screen mode from the desktop and the monitor's
 * modes, and movie commands such as exit and setSurveyURL take effect. Time moves only through the
 * manual clock, so every timing below is exact.
 */
#include "tfrmmain_fixture.h"

namespace app {
namespace {

// In an empty data folder the save folder is created under it with both files, the players file
// escaped and the options file plain. The three calls come in this order, and closing stays
// refused until the movie agrees.
TEST_F(TfrmMainTest, FirstStartCreatesTheSaveFolderAndSendsTheStartCallsInOrder) {
  Create();
  EXPECT_EQ(m_form->state().saveFolder, SaveFolder());
  EXPECT_EQ(ReadBytes(SaveFolder() + "players"), "&lt;data&gt;&lt;/data&gt;\r\n");
  EXPECT_EQ(ReadBytes(SaveFolder() + "options"), "<data></data>\r\n");
  EXPECT_EQ(m_flash.requests, (std::vector<QString>{Request("setAppPath", "file://" + SaveFolder()),
                                                    Request("useCheats", "false"),
                                                    Request("setOptions", "<data></data>\r\n")}));
  EXPECT_EQ(m_flash.movie, m_install.filePath("data"));
  EXPECT_NE(std::find(m_flash.allowed_folders.begin(), m_flash.allowed_folders.end(), SaveFolder()),
            m_flash.allowed_folders.end());
  EXPECT_FALSE(m_form->state().closeAllowed);
}

// Space, "<", ">", "#" and "%" become %20, %3C, %3E, %23 and %25, and the "&" of "&amp;" is
// escaped again, giving "&amp;amp;".
TEST_F(TfrmMainTest, TheSaveFolderAddressHoldsAnyPathAsAnEscapedFileUrl) {
  // "&amp;" in the name reaches the movie as it is only if the host escaped it.
  m_startup.config.saveDir = "A&amp;B <C> #D %E F";
  Create();
  ASSERT_FALSE(m_flash.requests.empty());
  EXPECT_EQ(m_flash.requests[0],
            Request("setAppPath", "file://" + m_data.path() +
                                      "/Oxtander/A&amp;amp;B%20%3CC%3E%20%23D%20%25E%20F/SAVE/"));
}

// Existing files are kept. The options text goes out with each lone "\n" turned into "\r\n" and a
// final "\r\n" added, and the players file is not rewritten.
TEST_F(TfrmMainTest, LaterStartsSendTheCurrentOptionsAndTheCheatsFlag) {
  WriteFile(SaveFolder() + "options", "<data a=\"1\">\nline 2</data>");
  WriteFile(SaveFolder() + "players", "kept");
  m_startup.cheats = true;
  Create();
  EXPECT_EQ(m_flash.requests.at(1), Request("useCheats", "true"));
  EXPECT_EQ(m_flash.requests.at(2), Request("setOptions", "<data a=\"1\">\r\nline 2</data>\r\n"));
  EXPECT_EQ(ReadBytes(SaveFolder() + "players"), "kept");
}

// A 70000 pixel wide desktop is saved as 70000 - 65536 = 4464. A second Create with a 1280x1024
// desktop drops the full-screen width to 1024, while the windowed width stays 1366.
TEST_F(TfrmMainTest, DerivedSizesFollowTheDesktop) {
  m_screen.screen = QSize(70000, 1000);  // kept in 16 bits
  m_screen.dpi = 120;
  Create();
  EXPECT_EQ(m_form->state().savedDesktopWidth, 70000 - 65536);
  EXPECT_EQ(m_form->state().screenDotsPerInch, 120);
  EXPECT_EQ(m_form->state().fullScreenWidth, 1366);

  m_screen.screen = QSize(1280, 1024);
  Create();
  EXPECT_EQ(m_form->state().fullScreenWidth, 1024);
  EXPECT_EQ(m_form->state().windowedWidth, 1366);
}

// Without the data file no movie is loaded, and FormCloseQuery agrees at once without sending
// anything.
TEST_F(TfrmMainTest, WithoutAMovieTheWindowClosesAtOnceAndAsksNothing) {
  QFile::remove(m_install.filePath("data"));
  Create();
  const auto sent = m_flash.requests.size();
  EXPECT_TRUE(m_form->FormCloseQuery());
  EXPECT_EQ(m_flash.requests.size(), sent);
  EXPECT_TRUE(m_flash.movie.isEmpty());
}

// Only the first refused close sends externalExit. Exit code 0 follows 5000 ms after that attempt:
// at 2000 + 2999 = 4999 ms there is none, and one more millisecond brings it.
TEST_F(TfrmMainTest, AMovieThatIgnoresTheExitRequestIsLeftFiveSecondsAfterTheFirstAttempt) {
  Create();
  EXPECT_FALSE(m_form->FormCloseQuery());
  m_clock.Advance(2000);
  EXPECT_FALSE(m_form->FormCloseQuery());
  EXPECT_FALSE(m_form->FormCloseQuery());
  const auto exits = std::count(m_flash.requests.begin(), m_flash.requests.end(),
                                Request("externalExit", "\"exit\""));
  EXPECT_EQ(exits, 1);
  m_clock.Advance(2999);
  EXPECT_TRUE(m_shell.exitCodes.isEmpty());
  m_clock.Advance(1);
  EXPECT_EQ(m_shell.exitCodes, QList<int>{0});
}

// The movie's <exit/> command hides the window and closes it once. Afterwards closing is allowed,
// and after FormClose neither Send nor a right click reaches the movie.
TEST_F(TfrmMainTest, TheMoviesExitCommandClosesTheWindowAndNothingIsSentAfterwards) {
  Create();
  EXPECT_FALSE(m_form->FormCloseQuery());
  m_flash.PushFlashCall(Command("&lt;exit/&gt;"));
  EXPECT_FALSE(m_window.visible);
  EXPECT_EQ(m_window.closeCalls, 1);
  EXPECT_TRUE(m_form->FormCloseQuery());
  m_form->FormClose();
  const auto sent = m_flash.requests.size();
  m_form->Send(Request("externalPause", "\"pause\""));
  m_flash.PushInput({flash::InputMessage::Type::ButtonDown, flash::InputMessage::Button::Right});
  EXPECT_EQ(m_flash.requests.size(), sent);
  EXPECT_TRUE(m_shell.exitCodes.isEmpty());  // a normal close ends the process by itself
}

TEST_F(TfrmMainTest, CommandsThatAreNotExitLeaveTheWindowAlone) {
  Create();
  for (const QString& document : {QString("&lt;Exit/&gt;"), QString("&lt;exit"), QString("&apos;"),
                                  QString("&lt;speech param=&quot;x&quot;/&gt;")}) {
    m_flash.PushFlashCall(Command(document));
  }
  EXPECT_TRUE(m_window.visible);
  EXPECT_EQ(m_window.closeCalls, 0);
  EXPECT_FALSE(m_form->state().closeAllowed);
}

TEST_F(TfrmMainTest, RightClickSendsTheRightClickCall) {
  Create();
  m_flash.PushInput({flash::InputMessage::Type::ButtonDown, flash::InputMessage::Button::Right});
  EXPECT_EQ(m_flash.requests.back(), Request("rightclick", "\"rightclick\""));
}

// Each size is refused at the first show: the box appears and the Flash object is destroyed, but
// exit code 0 comes only when CloseTold closes the box. Shell and flag are reset so each size is
// judged alone.
TEST_F(TfrmMainTest, TooSmallScreensEndTheGameAtTheFirstShow) {
  const QString kTooSmall = "Sorry, game does not support your resolution";
  for (const QSize screen : {QSize(1280, 720), QSize(800, 600), QSize(800, 768)}) {
    SCOPED_TRACE(testing::Message() << screen.width() << "x" << screen.height());
    m_screen.screen = screen;
    m_shell.Reset();
    m_shell.expectedBoxes = {kTooSmall};
    m_flash.destroyed = false;
    Create();
    m_form->FormShow();
    EXPECT_EQ(m_shell.told, QStringList{kTooSmall});
    EXPECT_TRUE(m_flash.destroyed);
    EXPECT_TRUE(m_shell.exitCodes.isEmpty());  // not before the player has read it
    m_shell.CloseTold();
    EXPECT_EQ(m_shell.exitCodes, QList<int>{0});
  }
}

// One start on a desktop: what the movie hears and when, and where the window ends up.
struct DesktopCase {
  const char* name;
  QSize screen;
  int panel;
  bool checkFullScreen;
  QList<QSize> modes;                          // what the monitor takes
  std::vector<std::pair<int, QString>> heard;  // (ms after the first show, request)
  QSize client;
  QSize mode;  // the display mode at the end; empty when windowed
};

// Each case starts with fresh surface and window fakes, shows the form and stamps each new request
// with its millisecond. For example, "1366x768" hears checkFullScreen true at 0, setWidth 1366 at
// 510 ms and true again at 1100 ms. A landscape monitor with no modes instead hears false, then
// setWidth 1024 at 1110 and 2110 ms.
TEST_F(TfrmMainTest, FirstShowDecidesBetweenWindowAndFullScreen) {
  const QString yes = Request("checkFullScreen", "true");
  const QString no = Request("checkFullScreen", "false");
  const QString w1366 = Request("setWidth", "1366");
  const QString w1024 = Request("setWidth", "1024");
  const QList<QSize> all = {{1366, 768}, {1360, 768}, {1024, 768}};
  const DesktopCase cases[] = {
      {"1920x1080 with a 40 pixel panel",
       {1920, 1080},
       40,
       true,
       all,
       {{510, w1366}},
       {1366, 768},
       {}},
      {"1366x768",
       {1366, 768},
       0,
       true,
       all,
       {{0, yes}, {510, w1366}, {1100, yes}},
       {1366, 768},
       {1366, 768}},
      {"1366x768 with noCheckFS", {1366, 768}, 0, false, all, {{510, w1366}}, {1366, 768}, {}},
      {"1280x1024",
       {1280, 1024},
       0,
       true,
       all,
       {{0, yes}, {510, w1024}, {1100, yes}},
       {1024, 768},
       {1024, 768}},
      {"1600x900 without a panel", {1600, 900}, 0, true, all, {{510, w1366}}, {1366, 768}, {}},
      {"a monitor without 1366x768",
       {1366, 768},
       0,
       true,
       {{1360, 768}, {1024, 768}},
       {{0, yes}, {510, w1366}, {1100, yes}},
       {1366, 768},
       {1360, 768}},
      {"a landscape monitor that takes no mode",
       {1366, 768},
       0,
       true,
       {},
       {{0, yes}, {100, no}, {1100, no}, {1110, w1024}, {2110, w1024}},
       {1024, 768},
       {}},
      {"a portrait monitor that takes no mode",
       {1080, 1920},
       0,
       true,
       {},
       {{0, yes}, {510, w1024}, {1100, yes}},
       {1024, 768},
       {}},
  };
  for (const DesktopCase& c : cases) {
    SCOPED_TRACE(c.name);
    m_screen.screen = c.screen;
    m_screen.panel = c.panel;
    m_startup.checkFullScreen = c.checkFullScreen;
    m_surface = test::FakeDisplaySurface();
    m_surface.modes = c.modes;
    m_window = test::FakeFormWindow();
    Create();
    const size_t before = m_flash.requests.size();
    m_form->FormShow();
    std::vector<std::pair<int, QString>> heard;
    // New requests are stamped with the current millisecond before the clock moves, so anything
    // FormShow sent itself gets 0.
    for (int ms = 0; ms <= 3000; ++ms) {
      for (size_t i = before + heard.size(); i < m_flash.requests.size(); ++i)
        heard.emplace_back(ms, m_flash.requests[i]);
      m_clock.Advance(1);
    }
    EXPECT_EQ(heard, c.heard);
    EXPECT_EQ(m_window.client, c.client);
    EXPECT_EQ(m_surface.mode, c.mode);
    const bool fullScreen = m_form->state().fullScreenState;
    // Full-screen state holds only when the flag was on and the last request heard was
    // checkFullScreen true.
    EXPECT_EQ(fullScreen, c.checkFullScreen && c.heard.back().second == yes);
    EXPECT_EQ(m_window.border, fullScreen ? test::FakeFormWindow::BorderStyle::None
                                          : test::FakeFormWindow::BorderStyle::Single);
    EXPECT_EQ(m_window.stayOnTop, fullScreen);
    // The movie sits in the middle of the client area, and got a press at its corner.
    const QRect flash = m_form->displayModes().FlashGeometry();
    EXPECT_EQ(flash.left(), (c.client.width() - flash.width()) / 2);
    EXPECT_FALSE(m_flash.presses.empty());
    // A windowed client is centred on the desktop. On 1920x1080 with a 1366x768 client that is 960
    // - 683 = 277 and 540 - 384 = 156.
    if (!fullScreen) {
      EXPECT_EQ(m_window.topLeft, QPoint(c.screen.width() / 2 - c.client.width() / 2,
                                         c.screen.height() / 2 - c.client.height() / 2));
    }
  }
}

// The form goes full screen, back to windowed and full screen again. The windowed return shrinks
// the client to 1024x768 and releases the surface, so the next full-screen mode and width are
// 1024.
TEST_F(TfrmMainTest, AfterAReturnToWindowedModeTheNextFullScreenIsNarrow) {
  Create();
  m_form->FormShow();
  m_clock.Advance(1000);
  m_form->displayModes().DisplaySwitch(true, true);
  EXPECT_EQ(m_surface.mode, QSize(1366, 768));
  m_form->displayModes().DisplaySwitch(false, true);
  EXPECT_EQ(m_window.client, QSize(1024, 768));
  EXPECT_FALSE(m_surface.initialized);
  m_form->displayModes().DisplaySwitch(true, true);
  EXPECT_EQ(m_surface.mode, QSize(1024, 768));
  EXPECT_EQ(m_form->state().fullScreenWidth, 1024);
}

// A failing surface still leaves the window borderless and on top, with the marker caption, and
// the surface is initialised only once.
TEST_F(TfrmMainTest, ADisplayErrorMarksTheCaptionAndStillGoesBorderless) {
  m_screen.screen = QSize(1366, 768);
  m_surface.failWithError = true;
  Create();
  m_form->FormShow();
  m_clock.Advance(150);
  EXPECT_EQ(m_window.caption, "sdfdsf");
  EXPECT_EQ(m_window.border, test::FakeFormWindow::BorderStyle::None);
  EXPECT_TRUE(m_window.stayOnTop);
  EXPECT_EQ(m_surface.initializeCalls, 1);  // no fallback modes after an error
}

// The title is read only at a form's first show. A later FormShow on the same form keeps the empty
// caption, while a fresh Create takes the title.
TEST_F(TfrmMainTest, CaptionComesFromTheTitleKeyOnlyAtTheFirstShow) {
  Create();
  m_form->FormShow();
  EXPECT_EQ(m_window.caption, "");
  m_startup.config.title = "My Game";
  m_form->FormShow();  // later shows change nothing
  EXPECT_EQ(m_window.caption, "");
  Create();
  m_form->FormShow();
  EXPECT_EQ(m_window.caption, "My Game");
  EXPECT_EQ(m_window.applicationTitle, "My Game");
}

// Each case first sets an http address, then sends a second setSurveyURL. An https address
// replaces it and opens with its reference decoded, a file path replaces it and opens nothing, and
// a command without param clears it. The Flash object is destroyed exactly when an exit code is
// recorded.
TEST_F(TfrmMainTest, SurveyAddressIsOpenedAtExitWhenItIsAWebPage) {
  struct Case {
    QString document;
    QStringList opened;
    QList<int> exits;
  };
  const Case cases[] = {
      {"&lt;setSurveyURL param=&quot;https://example.org/survey?a=1&amp;amp;b=2&quot;/&gt;",
       {"https://example.org/survey?a=1&b=2"},
       {0}},
      {"&lt;setSurveyURL param=&quot;/usr/bin/xterm&quot;/&gt;", {}, {0}},
      {"&lt;setSurveyURL/&gt;", {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.document.toStdString());
    m_shell.Reset();
    m_flash.destroyed = false;
    Create();
    m_flash.PushFlashCall(Command("&lt;setSurveyURL param=&quot;http://x.org/&quot;/&gt;"));
    m_flash.PushFlashCall(Command(c.document));
    m_form->FormClose();
    EXPECT_EQ(m_shell.opened, c.opened);
    EXPECT_EQ(m_shell.exitCodes, c.exits);
    EXPECT_EQ(m_flash.destroyed, !c.exits.isEmpty());
  }
}

}  // namespace
}  // namespace app
