// The main window's life in the real vorn: start calls, save folder, close and exit.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonObject>

#include "host_requests.h"
#include "qstring_printer.h"
#include "vorn_process.h"

namespace {

using test::ReadBytes;
using test::Request;

using test::VornProcess;

// The probe answers externalExit the way a game does: with its "exit" command.
QJsonObject AnswerExit() {
  return QJsonObject{
      {"on", QJsonObject{
                 {"externalExit",
                  QJsonArray{QJsonObject{{"call", "command"}, {"args", QJsonArray{"<exit/>"}}}}}}}};
}

TEST(MainWindow, FirstStartCreatesTheSaveFolderAndTheMovieGetsTheStartCalls) {
  VornProcess vorn;
  vorn.writeConfig("SaveDir=GAME\r\n");
  // The movie reads its save files through the folder URL it is given.
  vorn.writeScript(QJsonObject{
      {"on", QJsonObject{{"setAppPath", QJsonArray{QJsonObject{{"load", "$argplayers"}}}}}}});
  ASSERT_TRUE(vorn.start());
  ASSERT_TRUE(vorn.waitForTrace("<string>setOptions</string>")) << vorn.trace().join('\n');
  ASSERT_TRUE(vorn.waitForTrace("probeLoaded")) << vorn.trace().join('\n');

  const QString save = vorn.dataHome() + "/Oxtander/GAME/SAVE/";
  EXPECT_EQ(ReadBytes(save + "players"), "&lt;data&gt;&lt;/data&gt;\r\n");
  EXPECT_EQ(ReadBytes(save + "options"), "<data></data>\r\n");
  EXPECT_EQ(vorn.callsToMovie().mid(0, 3),
            (QStringList{Request("setAppPath", "file://" + save), Request("useCheats", "false"),
                         Request("setOptions", "<data></data>\\r\\n")}));
  // The movie received them, in that order and intact.
  QStringList received;
  for (const QString& call : vorn.callsFromMovie()) {
    if (call.contains("name=\"probeReceived\"")) received << call;
  }
  ASSERT_GE(received.size(), 3);
  EXPECT_TRUE(received[0].contains("<string>file://" + save + "</string>"));
  EXPECT_TRUE(received[2].contains("<string>&lt;data&gt;&lt;/data&gt;&#13;\\n</string>"));
  EXPECT_TRUE(vorn.callsFromMovie()
                  .filter("probeLoaded")
                  .value(0)
                  .contains("<string>&amp;lt;data&amp;gt;&amp;lt;/data&amp;gt;&#13;\\n</string>"))
      << vorn.trace().join('\n');
}

TEST(MainWindow, TheMovieReadsItsSavesFromAFolderOfAnyName) {
  VornProcess vorn;
  vorn.writeConfig("SaveDir=A&B <C> #D %E F\r\n");
  const QString data = vorn.home() + "/odd &<#% </string>/share";
  vorn.writeScript(QJsonObject{
      {"on", QJsonObject{{"setAppPath", QJsonArray{QJsonObject{{"load", "$argplayers"}}}}}}});
  ASSERT_TRUE(vorn.start({}, QString(), {{"XDG_DATA_HOME", data}}));
  ASSERT_TRUE(vorn.waitForTrace("probeLoaded")) << vorn.trace().join('\n');
  EXPECT_TRUE(vorn.callsFromMovie()
                  .filter("probeLoaded")
                  .value(0)
                  .contains("<string>&amp;lt;data&amp;gt;&amp;lt;/data&amp;gt;&#13;\\n</string>"))
      << vorn.trace().join('\n');
  EXPECT_TRUE(QFile::exists(data + "/Oxtander/A&B <C> #D %E F/SAVE/players"));
}

TEST(MainWindow, SharedDirKeepsTheSavesInTheFolderAllUsersShare) {
  VornProcess vorn;
  QTemporaryDir shared;
  vorn.writeConfig("SaveDir=GAME\nsharedDir=1\n");
  ASSERT_TRUE(vorn.start({}, QString(), {{"VORN_SHARED_DATA_DIR", shared.path()}}));
  ASSERT_TRUE(vorn.waitForTrace("setOptions"));
  EXPECT_TRUE(vorn.callsToMovie().contains(
      Request("setAppPath", "file://" + shared.path() + "/Oxtander/GAME/SAVE/")));
  EXPECT_TRUE(QFile::exists(shared.path() + "/Oxtander/GAME/SAVE/options"));
  EXPECT_FALSE(QFile::exists(vorn.dataHome() + "/Oxtander"));
}

TEST(MainWindow, WithoutADataFolderTheGameDoesNotStart) {
  VornProcess vorn;
  vorn.writeConfig("SaveDir=GAME\nsharedDir=1\n");
  ASSERT_TRUE(vorn.start({}, QString(), {{"VORN_SHARED_DATA_DIR", ""}}));
  const QString message = vorn.windowId();
  ASSERT_FALSE(message.isEmpty());
  ASSERT_TRUE(vorn.answerWithReturn(message));
  EXPECT_EQ(vorn.waitForExit(10000), 1);
  EXPECT_TRUE(vorn.trace().isEmpty());
  EXPECT_FALSE(QFile::exists("/var/games/Oxtander/GAME"));
  EXPECT_FALSE(QFile::exists(vorn.dataHome() + "/Oxtander"));
}

TEST(MainWindow, ASecondStartSendsTheCurrentOptions) {
  VornProcess vorn;
  vorn.writeConfig("SaveDir=GAME\r\n");
  const QString save = vorn.dataHome() + "/Oxtander/GAME/SAVE/";
  QDir().mkpath(save);
  VornProcess::write(save + "options", "<data volume=\"3\"/>\nsecond line");
  ASSERT_TRUE(vorn.start());
  ASSERT_TRUE(vorn.waitForTrace("> <invoke name=\"setOptions\""));
  EXPECT_TRUE(vorn.callsToMovie().contains(
      Request("setOptions", "<data volume=\"3\"/>\\r\\nsecond line\\r\\n")))
      << vorn.trace().join('\n');
}

TEST(MainWindow, CheatsAreOnOnlyWithUseCheatsFirst) {
  const std::pair<QStringList, QString> cases[] = {
      {{"useCheats"}, "true"},
      {{"useCheats", "noCheckFS"}, "true"},
      {{"noCheckFS", "useCheats"}, "false"},
      {{"usecheats"}, "false"},
      {{}, "false"},
  };
  for (const auto& [arguments, expected] : cases) {
    SCOPED_TRACE(arguments.join(' ').toStdString());
    VornProcess vorn;
    ASSERT_TRUE(vorn.start(arguments));
    ASSERT_TRUE(vorn.waitForTrace("useCheats"));
    EXPECT_TRUE(vorn.callsToMovie().contains(Request("useCheats", expected)));
  }
}

TEST(MainWindow, AMovieThatIgnoresExitIsLeftFiveSecondsAfterTheFirstAttempt) {
  VornProcess vorn;
  ASSERT_TRUE(vorn.start());
  ASSERT_TRUE(vorn.waitForTrace("probeReady"));
  const qint64 first = vorn.elapsed();
  ASSERT_TRUE(vorn.closeWindow());
  ASSERT_TRUE(vorn.closeWindow());
  ASSERT_TRUE(vorn.closeWindow());
  EXPECT_EQ(vorn.waitForExit(20000), 0);
  const qint64 waited = vorn.elapsed() - first;
  EXPECT_GE(waited, 4800);
  EXPECT_LE(waited, 12000);
  EXPECT_EQ(vorn.callsToMovie().count(Request("externalExit", "\"exit\"")), 1);
}

TEST(MainWindow, AMovieThatAnswersExitClosesTheWindowAtOnce) {
  VornProcess vorn;
  vorn.writeScript(AnswerExit());
  ASSERT_TRUE(vorn.start());
  ASSERT_TRUE(vorn.waitForTrace("probeScript"));
  const qint64 first = vorn.elapsed();
  ASSERT_TRUE(vorn.closeWindow());
  EXPECT_EQ(vorn.waitForExit(20000), 0);
  EXPECT_LT(vorn.elapsed() - first, 4500) << vorn.trace().join('\n');  // before the forced exit
  EXPECT_EQ(vorn.callsFromMovie().filter("name=\"command\"").size(), 1);
}

TEST(MainWindow, WithoutAMovieTheWindowClosesAtOnceWithoutAsking) {
  VornProcess vorn;
  vorn.removeMovie();
  ASSERT_TRUE(vorn.start());
  ASSERT_FALSE(vorn.windowId().isEmpty());
  ASSERT_TRUE(vorn.closeWindow());
  // At once: the window is gone well before the five seconds a movie would get.
  EXPECT_TRUE(test::WaitUntil([&] { return vorn.windowId(0).isEmpty(); }, 3000));
  EXPECT_EQ(vorn.waitForExit(15000), 0);
  EXPECT_TRUE(vorn.callsToMovie().filter("externalExit").isEmpty());
  EXPECT_TRUE(vorn.callsFromMovie().isEmpty());
}

TEST(MainWindow, ASmallScreenEndsTheGameWithAMessage) {
  test::VirtualDisplay display("1280x720");
  ASSERT_FALSE(display.name().isEmpty());
  VornProcess vorn;
  ASSERT_TRUE(vorn.start({}, display.name()));
  const QString message = vorn.windowId();
  ASSERT_FALSE(message.isEmpty());
  vorn.tool("import", {"-window", "root", QDir::temp().filePath("vorn-small-screen.png")});
  ASSERT_TRUE(vorn.answerWithReturn(message));
  EXPECT_EQ(vorn.waitForExit(10000), 0);
  EXPECT_TRUE(vorn.callsToMovie().filter("externalExit").isEmpty());
}

TEST(MainWindow, A1024By768ScreenIsAccepted) {
  test::VirtualDisplay display("1024x768");
  VornProcess vorn;
  vorn.writeScript(AnswerExit());
  ASSERT_TRUE(vorn.start({}, display.name()));
  ASSERT_TRUE(vorn.waitForTrace("probeReady"));
  const QString geometry =
      vorn.tool("xdotool", {"getwindowgeometry", vorn.windowId()}).value_or("");
  EXPECT_TRUE(geometry.contains("Geometry: 1024x768")) << geometry;
  EXPECT_TRUE(vorn.running());
}

}  // namespace
