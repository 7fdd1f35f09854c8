#include "app/tfrmmain.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "app/startup_values.h"
#include "fake_flash_object.h"
#include "fake_main_window.h"
#include "manual_clock.h"
#include "qstring_printer.h"

namespace app {
namespace {

QString Request(const QString& name, const QString& argument) {
  return "<invoke name=\"" + name + "\"><arguments><string>" + argument +
         "</string></arguments></invoke>";
}

// A movie command the way the control reports the movie's call.
QString Command(const QString& escapedDocument) {
  return "<invoke name=\"command\" returntype=\"xml\"><arguments><string>" + escapedDocument +
         "</string></arguments></invoke>";
}

QByteArray ReadBytes(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

class TfrmMainTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_install.isValid() && m_data.isValid());
    WriteFile(m_install.filePath("data"), "movie");
    m_startup.gameFolderName = "Game";
  }

  static void WriteFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
  }

  TfrmMain& Create() {
    m_form.reset();  // one window at a time owns the Flash object's handlers
    m_form = std::make_unique<TfrmMain>(
        MainWindowParts{m_window, m_flash, m_screen, m_shell, m_clock.factory(),
                        m_install.path(), m_data.path()},
        m_startup);
    m_form->FormCreate();
    return *m_form;
  }

  QString SaveFolder() const { return m_data.path() + "/Oxtander/Game/SAVE/"; }

  QTemporaryDir m_install;
  QTemporaryDir m_data;
  StartupValues m_startup;
  test::FakeFormWindow m_window;
  test::FakeFlashObject m_flash;
  test::FakeScreen m_screen;
  test::FakeShell m_shell;
  test::ManualClock m_clock;
  std::unique_ptr<TfrmMain> m_form;
};

TEST_F(TfrmMainTest, FirstStartCreatesTheSaveFolderAndSendsTheStartCallsInOrder) {
  Create();
  EXPECT_EQ(m_form->state().saveFolder, SaveFolder());
  EXPECT_EQ(ReadBytes(SaveFolder() + "players"), "&lt;data&gt;&lt;/data&gt;\r\n");
  EXPECT_EQ(ReadBytes(SaveFolder() + "options"), "<data></data>\r\n");
  EXPECT_EQ(m_flash.requests,
            (std::vector<QString>{Request("setAppPath", "file://" + SaveFolder()),
                                  Request("useCheats", "false"),
                                  Request("setOptions", "<data></data>\r\n")}));
  EXPECT_EQ(m_flash.movie, m_install.filePath("data"));
  EXPECT_NE(std::find(m_flash.allowed_folders.begin(), m_flash.allowed_folders.end(), SaveFolder()),
            m_flash.allowed_folders.end());
  EXPECT_FALSE(m_form->state().closeAllowed);
}

TEST_F(TfrmMainTest, LaterStartsSendTheCurrentOptionsAndTheCheatsFlag) {
  WriteFile(SaveFolder() + "options", "<data a=\"1\">\nline 2</data>");
  WriteFile(SaveFolder() + "players", "kept");
  m_startup.cheats = true;
  Create();
  EXPECT_EQ(m_flash.requests.at(1), Request("useCheats", "true"));
  EXPECT_EQ(m_flash.requests.at(2), Request("setOptions", "<data a=\"1\">\r\nline 2</data>\r\n"));
  EXPECT_EQ(ReadBytes(SaveFolder() + "players"), "kept");
}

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

TEST_F(TfrmMainTest, WithoutAMovieTheWindowClosesAtOnceAndAsksNothing) {
  QFile::remove(m_install.filePath("data"));
  Create();
  const auto sent = m_flash.requests.size();
  EXPECT_TRUE(m_form->FormCloseQuery());
  EXPECT_EQ(m_flash.requests.size(), sent);
  EXPECT_TRUE(m_flash.movie.isEmpty());
}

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

struct ShowCase {
  QSize screen;
  bool accepted;
  QSize client;
};

TEST_F(TfrmMainTest, FirstShowChecksTheResolutionAndLaysOutTheWindow) {
  const ShowCase cases[] = {
      {{1280, 720}, false, {}},       {{800, 600}, false, {}},
      {{800, 768}, false, {}},        {{1024, 768}, true, {1024, 768}},
      {{1366, 768}, true, {1366, 768}}, {{1920, 1080}, true, {1366, 768}},
  };
  for (const ShowCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.screen.width() << "x" << c.screen.height());
    m_screen.screen = c.screen;
    m_shell = test::FakeShell();
    m_flash.destroyed = false;
    Create();
    m_form->FormShow();
    if (!c.accepted) {
      EXPECT_EQ(m_shell.messages, QStringList{"Sorry, game does not support your resolution"});
      EXPECT_EQ(m_shell.exitCodes, QList<int>{0});
      EXPECT_TRUE(m_flash.destroyed);
      continue;
    }
    EXPECT_TRUE(m_shell.messages.isEmpty());
    EXPECT_EQ(m_window.client, c.client);
    EXPECT_EQ(m_flash.scale_mode, 3);
    EXPECT_EQ(m_flash.geometry.size(), QSize(1366, 768));
    EXPECT_EQ(m_flash.geometry.x() + m_flash.geometry.width() / 2, c.client.width() / 2);
    EXPECT_EQ(m_window.topLeft, QPoint(c.screen.width() / 2 - c.client.width() / 2,
                                       c.screen.height() / 2 - c.client.height() / 2));
  }
}

TEST_F(TfrmMainTest, CaptionComesFromTheTitleKeyOnlyAtTheFirstShow) {
  Create();
  m_form->FormShow();
  EXPECT_EQ(m_window.caption, "");
  WriteFile(m_install.filePath("CONFIG/application.ini"), "\xEF\xBB\xBFtitle=My Game\r\n");
  m_form->FormShow();  // later shows change nothing
  EXPECT_EQ(m_window.caption, "");
  Create();
  m_form->FormShow();
  EXPECT_EQ(m_window.caption, "My Game");
  EXPECT_EQ(m_window.applicationTitle, "My Game");
}

TEST_F(TfrmMainTest, SurveyAddressIsOpenedAtExitWhenItIsAWebPage) {
  struct Case {
    QString document;
    QStringList opened;
    QList<int> exits;
  };
  const Case cases[] = {
      {"&lt;setSurveyURL param=&quot;https://example.org/survey?a=1&amp;amp;b=2&quot;/&gt;",
       {"https://example.org/survey?a=1&b=2"}, {0}},
      {"&lt;setSurveyURL param=&quot;/usr/bin/xterm&quot;/&gt;", {}, {0}},
      {"&lt;setSurveyURL/&gt;", {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.document.toStdString());
    m_shell = test::FakeShell();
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
