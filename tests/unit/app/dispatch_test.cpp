// The movie's commands, from the request text the Flash object delivers to their effect.
#include <gmock/gmock.h>

#include "log_recorder.h"
#include "tfrmmain_fixture.h"

namespace app {
namespace {

// The fast form of "data" as the movie's call arrives.
QString Data(const QString& escapedDocument) {
  return "<invoke name=\"command\" returntype=\"xml\"><arguments><string>" + escapedDocument +
         "</string></arguments></invoke>";
}

class DispatchTest : public TfrmMainTest {
 protected:
  void SetUp() override {
    TfrmMainTest::SetUp();
    Create();
    m_sentAtStart = m_flash.requests.size();
  }
  // A request straight to the window, as text the bridge would hand it; for text its encoder
  // never writes, which the dispatch must still bear.
  void Hear(const QString& request) { m_form->ShockwaveFlashEx1().OnFlashCall(request); }
  std::vector<QString> SentSinceStart() const {
    return {m_flash.requests.begin() + m_sentAtStart, m_flash.requests.end()};
  }
  QStringList SaveFiles() const {
    return QDir(SaveFolder())
        .entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
  }
  size_t m_sentAtStart = 0;
};

TEST_F(DispatchTest, DataWritesTheEscapedArgumentAsItCame) {
  const struct {
    QString request;
    QString file;
    QByteArray bytes;
  } cases[] = {
      {Data("&lt;data fileName=&quot;players&quot;&gt;&lt;/data&gt;"), "players",
       "&lt;data fileName=&quot;players&quot;&gt;&lt;/data&gt;\r\n"},
      {Data("&lt;data fileName=&quot;slot1&quot;&gt;a\nb\rc&lt;/data&gt;"), "slot1",
       "&lt;data fileName=&quot;slot1&quot;&gt;a\r\nb\r\nc&lt;/data&gt;\r\n"},
      // The name runs to the next "&": an escaped "&" in it cuts it there.
      {Data("&lt;data fileName=&quot;R&amp;D&quot;/&gt;"), "R",
       "&lt;data fileName=&quot;R&amp;D&quot;/&gt;\r\n"},
      // The tail is cut whatever it is.
      {"<invoke name=\"command\" returntype=\"xml\"><arguments><string>&lt;data fileName=&quot;"
       "t&quot;/&gt;</string></arguments></invoke>XYZ",
       "t", "&lt;data fileName=&quot;t&quot;/&gt;</s\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.request.toStdString());
    Hear(c.request);
    EXPECT_EQ(ReadBytes(SaveFolder() + c.file), c.bytes);
  }
  EXPECT_TRUE(SentSinceStart().empty());
}

TEST_F(DispatchTest, ASecondDataForTheSameFileKeepsOnlyTheSecondText) {
  m_flash.PushFlashCall(
      Data("&lt;data fileName=&quot;slot1&quot;&gt;first, longer text&lt;/data&gt;"));
  m_flash.PushFlashCall(Data("&lt;data fileName=&quot;slot1&quot;&gt;2nd&lt;/data&gt;"));
  EXPECT_EQ(ReadBytes(SaveFolder() + "slot1"),
            "&lt;data fileName=&quot;slot1&quot;&gt;2nd&lt;/data&gt;\r\n");
}

TEST_F(DispatchTest, DataOnlyInTheFastFormAndNeverOutsideTheSaveFolder) {
  const QStringList before = SaveFiles();
  for (const QString& request : QStringList{
           // The general form names no file: not under another head, nor escaped otherwise.
           "<invoke name=\"save\" returntype=\"xml\"><arguments><string>&lt;data fileName="
           "&quot;x&quot;/&gt;</string></arguments></invoke>",
           Data("&lt;data fileName=&quot;../escape&quot;/&gt;"),
           Data("&lt;data fileName=&quot;/tmp/vorn-absolute&quot;/&gt;"),
           Data("&lt;data/&gt;"),
       }) {
    m_flash.PushFlashCall(request);
  }
  EXPECT_EQ(SaveFiles(), before);
  EXPECT_FALSE(QFile::exists(SaveFolder() + "../escape"));
  EXPECT_FALSE(QFile::exists("/tmp/vorn-absolute"));
}

// A save lost is worth a line even when the movie asked for something it may not have.
TEST_F(DispatchTest, ASaveNotWrittenOrDeletedLeavesAWarningNamingIt) {
  const test::LogRecorder log;
  m_flash.PushFlashCall(Data("&lt;data fileName=&quot;../escape&quot;/&gt;"));
  m_flash.PushFlashCall(Data("&lt;data/&gt;"));
  m_flash.PushFlashCall(Command("&lt;delete fileName=&quot;/tmp/x&quot;/&gt;"));
  m_flash.PushFlashCall(Command("&lt;delete fileName=&quot;never-there&quot;/&gt;"));
  const QStringList warnings = log.Messages(vorn::LogLevel::Warning);
  ASSERT_EQ(warnings.size(), 3) << warnings.join('\n');
  EXPECT_TRUE(warnings[0].startsWith("the save \"../escape\" was not written: ")) << warnings[0];
  EXPECT_TRUE(warnings[1].startsWith("the save \"\" was not written: ")) << warnings[1];
  EXPECT_TRUE(warnings[2].startsWith("the save \"/tmp/x\" was not deleted: ")) << warnings[2];
}

TEST_F(DispatchTest, DeleteRemovesTheFileAndIgnoresAMissingOne) {
  m_flash.PushFlashCall(Data("&lt;data fileName=&quot;slot2&quot;/&gt;"));
  ASSERT_TRUE(QFile::exists(SaveFolder() + "slot2"));
  m_flash.PushFlashCall(Command("&lt;delete fileName=&quot;slot2&quot;/&gt;"));
  m_flash.PushFlashCall(Command("&lt;delete fileName=&quot;never-there&quot;/&gt;"));
  m_flash.PushFlashCall(Command("&lt;delete fileName=&quot;../Game/SAVE/options&quot;/&gt;"));
  EXPECT_FALSE(QFile::exists(SaveFolder() + "slot2"));
  EXPECT_TRUE(QFile::exists(SaveFolder() + "options"));
}

TEST_F(DispatchTest, BeforeLoadGivesExactlyOneWidthReport) {
  m_window.client = QSize(1024, 768);
  m_flash.PushFlashCall(Command("&lt;beforeLoad/&gt;"));
  m_clock.Advance(9);
  EXPECT_TRUE(SentSinceStart().empty());
  m_clock.Advance(1);
  m_clock.Advance(1000);
  EXPECT_EQ(SentSinceStart(), std::vector<QString>{Request("setWidth", "1024")});
}

TEST_F(DispatchTest, SpeechSpeaksItsParam) {
  m_flash.PushFlashCall(Command("&lt;speech param=&quot;Hello &amp;amp; welcome&quot;/&gt;"));
  m_flash.PushFlashCall(Command("&lt;speech/&gt;"));
  EXPECT_EQ(m_speech.spoken, (QStringList{"Hello & welcome", ""}));
}

TEST_F(DispatchTest, WhatIsNotACommandOfTheHostDoesNothing) {
  const QStringList requests = {
      Command("&lt;Exit/&gt;"),
      Command("&lt;SPEECH param=&quot;x&quot;/&gt;"),
      Command("&lt;unknown/&gt;"),
      Command("&lt;music level=&quot;5&quot;/&gt;"),
      Command("&lt;playSound fileName=&quot;a.mp3&quot;/&gt;"),
      Command("&lt;stopPlay/&gt;"),
      Command("&lt;speech param=&quot;x&quot;"),  // not well-formed
      Command("&amp;#x;"),                        // a bad character reference
      "<invoke name=\"command\"><arguments><string></string></arguments></invoke>",  // no text
      "<invoke name=\"command\"><arguments>",                                        // not XML
      "",
  };
  const QStringList before = SaveFiles();
  const test::LogRecorder log;
  for (const QString& request : requests) Hear(request);
  // Each request dropped, for a name the host does not know (three) or for its form (five),
  // leaves a line that shows only when asked for; the sound commands are the host's own.
  EXPECT_TRUE(log.Messages(vorn::LogLevel::Warning).isEmpty());
  EXPECT_EQ(log.Messages(vorn::LogLevel::Info).size(), 8);
  m_clock.Advance(2000);
  EXPECT_TRUE(SentSinceStart().empty());
  EXPECT_TRUE(m_speech.spoken.isEmpty());
  EXPECT_TRUE(m_window.visible);
  EXPECT_EQ(m_window.closeCalls, 0);
  EXPECT_EQ(SaveFiles(), before);
}

// What no real movie sends, far beyond the general form's limits: dropped with one warning,
// which shows without asking, instead of holding up the window while it is read.
TEST_F(DispatchTest, CommandsBeyondTheLimitsAreDroppedWithOneLogLine) {
  QString attributes;
  for (int i = 0; i < 40000; ++i) attributes += QStringLiteral(" a%1=''").arg(i);
  const auto nested = [](const QString& param, int depth) {
    return Command("&lt;speech param=&quot;" + param + "&quot;&gt;" +
                   QString("&lt;a&gt;").repeated(depth - 1) +
                   QString("&lt;/a&gt;").repeated(depth - 1) + "&lt;/speech&gt;");
  };
  const struct {
    const char* name;
    QString request;
    const char* reason;
  } cases[] = {
      {"40,000 elements deep", nested("deep", 40000), "nested"},
      {"40,000 attributes", Command("&lt;speech param=&quot;wide&quot;" + attributes + "/&gt;"),
       "attributes"},
      {"100,000 elements deep, too long to read", nested("long", 100000), "characters"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const test::LogRecorder log;
    m_flash.PushFlashCall(c.request);
    EXPECT_TRUE(m_speech.spoken.isEmpty());
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_EQ(log.lines[0].level, vorn::LogLevel::Warning);
    EXPECT_THAT(log.lines[0].message.toStdString(), testing::HasSubstr(c.reason));
  }
  // The same command within the limits is carried out, silently.
  const test::LogRecorder log;
  m_flash.PushFlashCall(nested("shallow", 64));
  EXPECT_TRUE(log.lines.empty());
  EXPECT_EQ(m_speech.spoken, QStringList{"shallow"});
}

TEST_F(DispatchTest, FullScreenWhileWindowedAlwaysSwitchesAfter100Ms) {
  for (const QString& param : {QString("true"), QString("false"), QString()}) {
    SCOPED_TRACE(param.toStdString());
    m_surface = test::FakeDisplaySurface();
    Create();
    m_form->FormShow();
    m_clock.Advance(1000);
    ASSERT_FALSE(m_form->state().fullScreenState);
    m_flash.PushFlashCall(Command("&lt;fullscreen param=&quot;" + param + "&quot;/&gt;"));
    m_clock.Advance(99);
    EXPECT_FALSE(m_surface.initialized);
    m_clock.Advance(1);
    EXPECT_TRUE(m_surface.initialized);
  }
}

TEST_F(DispatchTest, LeavingFullScreenNeedsRoomForTheWindow) {
  const QString yes = Request("checkFullScreen", "true");
  const QString refused =
      "Sorry, windowed mode is not supported with your screen resolution or desktop settings";
  const struct {
    const char* name;
    QSize screen;
    int panel;
    int dpi;
    bool checkFullScreen;
    QString param;
    bool windowed;
    QSize client;
    QStringList messages;
  } cases[] = {
      {"1280x800 asking", {1280, 800}, 0, 96, true, "true", false, {}, {refused}},
      {"1280x800 not asking", {1280, 800}, 0, 96, true, "no", false, {}, {}},
      {"1280x800 with noCheckFS", {1280, 800}, 0, 96, false, "true", true, {1024, 768}, {}},
      {"1920x1080", {1920, 1080}, 0, 96, true, "true", true, {1024, 768}, {}},
      // Where the windowed size does not fit at 96 DPI, the narrow one does; a scaled-up
      // screen keeps the movie's size, which is too wide here.
      {"1366x900 with a 100 pixel panel",
       {1366, 900},
       100,
       96,
       true,
       "true",
       true,
       {1024, 768},
       {}},
      {"the same at 144 DPI", {1366, 900}, 100, 144, true, "true", false, {}, {refused}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    m_screen.screen = c.screen;
    m_screen.dpi = c.dpi;
    m_screen.panel = c.panel;
    m_startup.checkFullScreen = c.checkFullScreen;
    m_shell.Reset();
    m_shell.expectedBoxes = {refused};
    m_surface = test::FakeDisplaySurface();
    Create();
    m_form->FormShow();
    // Full screen now, whatever the first show chose.
    m_form->displayModes().DisplaySwitch(true, false);
    const size_t before = m_flash.requests.size();
    m_flash.PushFlashCall(Command("&lt;fullscreen param=&quot;" + c.param + "&quot;/&gt;"));
    EXPECT_EQ(m_form->state().fullScreenState, !c.windowed);
    EXPECT_EQ(m_shell.told, c.messages);
    const std::vector<QString> sent(m_flash.requests.begin() + before, m_flash.requests.end());
    EXPECT_EQ(sent, c.messages.isEmpty() ? std::vector<QString>{} : std::vector<QString>{yes});
    if (c.windowed) {
      EXPECT_EQ(m_window.client, c.client);
      EXPECT_EQ(m_window.border, test::FakeFormWindow::BorderStyle::Single);
      EXPECT_EQ(m_window.topLeft, QPoint(c.screen.width() / 2 - m_window.client.width() / 2,
                                         c.screen.height() / 2 - m_window.client.height() / 2));
    } else {
      // Full screen again once the player has read the box.
      if (!m_shell.told.isEmpty()) m_shell.CloseTold();
      EXPECT_TRUE(m_surface.initialized);
      EXPECT_TRUE(m_form->state().fullScreenState);
    }
  }
}

}  // namespace
}  // namespace app
