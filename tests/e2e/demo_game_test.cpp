// The demo game on the real vorn, played as a person plays it: clicks at the places its screens
// put their buttons and lanterns, keys, and closing the window; observed through the protocol
// trace, the save folder and screenshots.
#include <gtest/gtest.h>

#include <QDir>
#include <QProcess>
#include <QRegularExpression>

#include "host_requests.h"
#include "qstring_printer.h"
#include "vorn_process.h"

namespace {

using test::ReadBytes;
using test::Request;
using test::VornProcess;

// What the game sends (still escaped, as the trace shows a request).
const QString kMusic = "&lt;music level=";  // the title screen opens, or the music resumes
const QString kClick = "sounds/click";      // each button press, with sound on
const QString kBeforeLoad = "&lt;beforeLoad/&gt;";
const QString kPlayersSave = "&lt;data fileName=&quot;players&quot;";
const QString kExit = "&lt;exit/&gt;";
const QString kFullScreen = "&lt;fullscreen param=&quot;true&quot;/&gt;";
QString Speech(const QString& text) { return "&lt;speech param=&quot;" + text + "&quot;/&gt;"; }
QString LevelSaved(int level) {
  return "&lt;level n=&quot;" + QString::number(level) + "&quot; best=&quot;";
}

// Where the game's screens put what a player presses, in the 1366 by 768 window.
struct Point {
  int x;
  int y;
};
constexpr Point kNameOk{683, 560};
// The name prompt's letters, for a player without a keyboard at hand.
constexpr Point kLetterA{435, 408};
constexpr Point kLetterN{687, 466};
constexpr Point kPlay{683, 370};
constexpr Point kPlayers{683, 440};
constexpr Point kOptions{683, 510};
constexpr Point kDeleteFirstPlayer{913, 230};
constexpr Point kSpeechOption{683, 370};
constexpr Point kFeedbackOption{683, 500};
constexpr Point kOptionsBack{683, 600};
// Levels sit four to a row; a lantern of the three-by-three boards, 120 apart around the middle.
Point LevelTile(int level) { return {683 + ((level - 1) % 4) * 200 - 300, 250}; }
Point Lantern(int row, int col) { return {563 + col * 120, 280 + row * 120}; }

// What vorn's log says when it ends without the movie's exit (app/tfrmmain.h).
const QString kExitForced = "the movie did not close the window within five seconds";

class DemoGame : public ::testing::Test {
 protected:
  void SetUp() override {
    m_vorn.WriteConfig(ReadBytes(VORN_GAME_CONFIG));
    ASSERT_TRUE(test::WriteStandInBrowser(m_vorn.Home(), m_vorn.InstallPath("browser.txt")));
  }

  // Starts the game (on `display`, else the test's) and waits for its title screen, with the
  // saves read.
  void StartGame(const QString& display = QString()) {
    const int titles = Count(kMusic);
    ASSERT_TRUE(
        m_vorn.Start({}, display, {{"PATH", m_vorn.Home() + ":" + qEnvironmentVariable("PATH")}}));
    ASSERT_TRUE(WaitForCount(kMusic, titles + 1)) << Trace();
    m_window = m_vorn.WindowId();
    ASSERT_FALSE(m_window.isEmpty());
    Xdotool({"windowactivate", "--sync", m_window});
    // A paused game takes no presses: the window's last word to it must be the unpause.
    ASSERT_TRUE(test::WaitUntil([&] { return !Paused(); }, 10000)) << Trace();
  }

  bool Paused() const {
    const QStringList calls = m_vorn.CallsToMovie();
    return calls.lastIndexOf(QRegularExpression(".*\"externalPause\".*")) >
           calls.lastIndexOf(QRegularExpression(".*\"externalUnPause\".*"));
  }

  // Closes the window as its close button does; the game saves and leaves by itself.
  void CloseAndExpectTheGamesOwnExit() {
    const int exits = Count(kExit);
    ASSERT_TRUE(m_vorn.CloseWindow());
    EXPECT_EQ(m_vorn.WaitForExit(20000), 0) << Trace();
    EXPECT_EQ(Count(kExit), exits + 1) << Trace();
    EXPECT_TRUE(m_vorn.Log().filter(kExitForced).isEmpty());
    // Asked to close, the game saved before it left (the patterns match whole lines).
    const QStringList trace = m_vorn.Trace();
    const qsizetype asked = trace.lastIndexOf(QRegularExpression("> .*\"externalExit\".*"));
    const qsizetype left = trace.lastIndexOf(QRegularExpression("< .*" + kExit + ".*"));
    ASSERT_TRUE(asked >= 0 && left > asked) << Trace();
    const QString between = trace.mid(asked, left - asked).join('\n');
    EXPECT_TRUE(between.contains("&lt;data fileName=&quot;options&quot;")) << between;
    EXPECT_TRUE(between.contains(kPlayersSave)) << between;
  }

  void Click(Point at) {
    Xdotool({"mousemove", "--window", m_window, QString::number(at.x), QString::number(at.y),
             "click", "1"});
  }
  // A button press: done once its sound went out, the next screen is up by then. A screen the
  // game shows once its saves are read may come just after the click: as a player would, the
  // test presses again when nothing answered (a press that counts sounds at once).
  void Press(Point at) {
    const int clicks = Count(kClick);
    Click(at);
    if (test::WaitUntil([&] { return Count(kClick) >= clicks + 1; }, 5000)) return;
    Click(at);
    ASSERT_TRUE(WaitForCount(kClick, clicks + 1)) << at.x << "," << at.y << "\n" << Trace();
  }
  void Key(const QStringList& keys) { Xdotool(QStringList{"key", "--clearmodifiers"} + keys); }
  void Xdotool(const QStringList& args) {
    ASSERT_TRUE(m_vorn.Tool("xdotool", args)) << args.join(' ');
  }

  // Calls from the game that hold `fragment`.
  int Count(const QString& fragment) const {
    return int(m_vorn.CallsFromMovie().filter(fragment).size());
  }
  int CountToGame(const QString& request) const {
    return int(m_vorn.CallsToMovie().count(request));
  }
  bool WaitForCount(const QString& fragment, int count) const {
    return test::WaitUntil([&] { return Count(fragment) >= count; }, 15000);
  }
  QString Trace() const { return m_vorn.Trace().join('\n'); }

  // A screenshot of the window in the test's screenshot folder; how many colours it has.
  int Screenshot(const QString& name) {
    QDir().mkpath(VORN_SCREENSHOT_DIR);
    const QString path = QDir(VORN_SCREENSHOT_DIR).filePath(name);
    if (!m_vorn.Tool("import", {"-window", m_window, path})) return 0;
    return m_vorn.Tool("convert", {path, "-format", "%k", "info:"}).value_or("0").toInt();
  }

  QString SaveFolder() const { return m_vorn.DataHome() + "/Oxtander/Lanterns/SAVE/"; }
  // Whether the save file comes to hold `text`: the trace has a request as it arrives, the
  // file is written once it has been handled.
  bool SaveHolds(const QString& file, const QByteArray& text) const {
    return test::WaitUntil([&] { return ReadBytes(SaveFolder() + file).contains(text); }, 10000);
  }

  VornProcess m_vorn{VORN_GAME_MOVIE};
  QString m_window;
};

TEST_F(DemoGame, APlayThroughSavesAScoreThatTheNextStartReadsBack) {
  StartGame();
  EXPECT_EQ(
      m_vorn.CallsToMovie().mid(0, 3),
      (QStringList{Request("setAppPath", "file://" + SaveFolder()), Request("useCheats", "false"),
                   Request("setOptions", "<data></data>\\r\\n")}));
  // A first start asks for the player's name.
  for (const Point& letter : {kLetterA, kLetterN, kLetterN}) Press(letter);
  Press(kNameOk);
  ASSERT_TRUE(WaitForCount(kPlayersSave, 1)) << Trace();
  EXPECT_TRUE(SaveHolds("players", "name=&quot;Ann&quot;"));
  // A picture with a night sky, glowing lanterns and text has far more than a few colours.
  EXPECT_GT(Screenshot("demo-title.png"), 500);

  Press(kPlay);
  Press(LevelTile(1));
  ASSERT_TRUE(WaitForCount(kBeforeLoad, 1)) << Trace();
  EXPECT_GT(Screenshot("demo-level.png"), 500);
  // The first level's board lights up with its middle lantern.
  Click(Lantern(1, 1));
  ASSERT_TRUE(WaitForCount(LevelSaved(1), 1)) << Trace();
  const QString firstBest = QRegularExpression("best=&quot;(\\d+)&quot;")
                                .match(m_vorn.CallsFromMovie().filter(LevelSaved(1)).last())
                                .captured(1);
  ASSERT_FALSE(firstBest.isEmpty());
  CloseAndExpectTheGamesOwnExit();

  // The second level opens only for a player whose first level is done: the score came back.
  StartGame();
  Press(kPlay);
  Press(LevelTile(2));
  ASSERT_TRUE(WaitForCount(kBeforeLoad, 2)) << Trace();
  Click(Lantern(0, 0));
  Click(Lantern(2, 2));
  ASSERT_TRUE(WaitForCount(LevelSaved(2), 1)) << Trace();
  CloseAndExpectTheGamesOwnExit();
  const QByteArray scores = ReadBytes(SaveFolder() + "profiles/p1");
  EXPECT_TRUE(scores.contains((LevelSaved(1) + firstBest + "&quot;").toUtf8())) << scores.data();
  EXPECT_TRUE(scores.contains(LevelSaved(2).toUtf8())) << scores.data();
}

TEST_F(DemoGame, APlayerDeletedGoesWithTheirScoresFile) {
  StartGame();
  Press(kNameOk);
  ASSERT_TRUE(SaveHolds("profiles/p1", "name=&quot;Player 1&quot;"));
  Press(kPlayers);
  Press(kDeleteFirstPlayer);  // it asks first
  EXPECT_EQ(Count("&lt;delete "), 0);
  Press(kDeleteFirstPlayer);
  ASSERT_TRUE(WaitForCount("&lt;delete fileName=&quot;profiles/p1&quot;/&gt;", 1)) << Trace();
  EXPECT_TRUE(test::WaitUntil([&] { return !QFile::exists(SaveFolder() + "profiles/p1"); }, 10000));
  EXPECT_TRUE(SaveHolds("players", "&lt;data fileName=&quot;players&quot;&gt;&lt;/data&gt;"));
  CloseAndExpectTheGamesOwnExit();
}

TEST_F(DemoGame, EscapeOpensItsMenuAltEnterSwitchesFullScreenAndItSpeaksWhenAsked) {
  // An X server that really switches display modes, with room for the window beside.
  test::VirtualDisplay display("1920x1080", WITH_XORG_DUMMY);
  ASSERT_FALSE(display.Name().isEmpty());
  StartGame(display.Name());
  Press(kNameOk);
  ASSERT_TRUE(WaitForCount(kPlayersSave, 1)) << Trace();
  EXPECT_EQ(Count("&lt;speech "), 0);  // speech is off until the player turns it on

  Press(kOptions);
  Press(kSpeechOption);
  EXPECT_TRUE(WaitForCount(Speech("Speech on."), 1)) << Trace();
  Press(kFeedbackOption);
  EXPECT_TRUE(WaitForCount("&lt;data fileName=&quot;options&quot;", 2)) << Trace();
  EXPECT_TRUE(SaveHolds("options", "speech=&quot;1&quot;"));
  Press(kOptionsBack);
  Press(kPlay);
  Press(LevelTile(1));
  ASSERT_TRUE(WaitForCount(kBeforeLoad, 1)) << Trace();

  Key({"Escape"});
  EXPECT_TRUE(WaitForCount(Speech("Menu."), 1)) << Trace();
  EXPECT_EQ(Count("sounds/menu"), 1);
  Key({"Escape"});  // and closes it again

  // Another application in front pauses the game, which stops its sound; back in front, its
  // music plays again.
  const int stops = Count("&lt;stopPlay/&gt;");
  const int music = Count(kMusic);
  QProcess other;
  other.setProcessEnvironment(m_vorn.Environment());
  other.start("xmessage", {"another application"});
  const QString otherWindow =
      test::FindWindows({"--class", "Xmessage"}, 10000, m_vorn.Environment()).value(0);
  ASSERT_FALSE(otherWindow.isEmpty());
  Xdotool({"windowactivate", "--sync", otherWindow});
  EXPECT_TRUE(WaitForCount("&lt;stopPlay/&gt;", stops + 1)) << Trace();
  Xdotool({"windowactivate", "--sync", m_window});
  EXPECT_TRUE(WaitForCount(kMusic, music + 1)) << Trace();
  other.kill();
  other.waitForFinished();

  // Alt+Enter: Alt is let go last, as a person does.
  const QStringList altEnter = {"keydown", "alt",    "keydown", "Return",
                                "keyup",   "Return", "keyup",   "alt"};
  Xdotool(altEnter);
  ASSERT_TRUE(WaitForCount(kFullScreen, 1)) << Trace();
  EXPECT_TRUE(
      test::WaitUntil([&] { return CountToGame(Request("checkFullScreen", "true")) >= 1; }, 15000))
      << Trace();
  const int widths = int(m_vorn.CallsToMovie().filter("name=\"setWidth\"").size());
  Xdotool(altEnter);
  ASSERT_TRUE(WaitForCount(kFullScreen, 2)) << Trace();
  // Back in a window: the width report comes, and the desktop has its own mode again.
  EXPECT_TRUE(test::WaitUntil(
      [&] { return m_vorn.CallsToMovie().filter("name=\"setWidth\"").size() > widths; }, 15000))
      << Trace();
  EXPECT_TRUE(test::WaitUntil([&] { return m_vorn.ScreenSize() == "1920 x 1080"; }, 10000))
      << m_vorn.ScreenSize();

  CloseAndExpectTheGamesOwnExit();
  // The feedback page the player asked for is the survey address, opened at exit.
  EXPECT_EQ(test::ReadLines(m_vorn.InstallPath("browser.txt")),
            QStringList{"https://oxtander.example/lanterns/feedback"});
}

}  // namespace
