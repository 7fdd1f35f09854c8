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
  vorn.WriteConfig("SaveDir=GAME\r\n");
  // The movie reads its save files through the folder URL it is given.
  vorn.WriteScript(QJsonObject{
      {"on", QJsonObject{{"setAppPath", QJsonArray{QJsonObject{{"load", "$argplayers"}}}}}}});
  ASSERT_TRUE(vorn.Start());
  ASSERT_TRUE(vorn.WaitForTrace("<string>setOptions</string>")) << vorn.Trace().join('\n');
  ASSERT_TRUE(vorn.WaitForTrace("probeLoaded")) << vorn.Trace().join('\n');

  // The save folder is DataHome/Oxtander followed by the SaveDir value and SAVE; the CRLF after
  // "GAME" in the config is not part of the name.
  const QString save = vorn.DataHome() + "/Oxtander/GAME/SAVE/";
  // On a first start both files are created. The players file holds its XML already escaped as
  // text, while options holds it raw; each ends in CRLF.
  EXPECT_EQ(ReadBytes(save + "players"), "&lt;data&gt;&lt;/data&gt;\r\n");
  EXPECT_EQ(ReadBytes(save + "options"), "<data></data>\r\n");
  EXPECT_EQ(vorn.CallsToMovie().mid(0, 3),
            (QStringList{Request("setAppPath", "file://" + save), Request("useCheats", "false"),
                         Request("setOptions", "<data></data>\\r\\n")}));
  // The movie received them, in that order and intact.
  QStringList received;
  // The probe answers each call it gets with a probeReceived call, so these echoes show what
  // actually arrived and in what order.
  for (const QString& call : vorn.CallsFromMovie()) {
    if (call.contains("name=\"probeReceived\"")) received << call;
  }
  ASSERT_GE(received.size(), 3);
  EXPECT_TRUE(received[0].contains("<string>file://" + save + "</string>"));
  // The third echo is setOptions. Its XML comes back escaped once more, with the carriage return
  // as &#13;.
  EXPECT_TRUE(received[2].contains("<string>&lt;data&gt;&lt;/data&gt;&#13;\\n</string>"));
  // The players file already held &lt;, so in the movie's probeLoaded report it is escaped a
  // second time: &lt; becomes &amp;lt;.
  EXPECT_TRUE(vorn.CallsFromMovie()
                  .filter("probeLoaded")
                  .value(0)
                  .contains("<string>&amp;lt;data&amp;gt;&amp;lt;/data&amp;gt;&#13;\\n</string>"))
      << vorn.Trace().join('\n');
}

TEST(MainWindow, TheMovieReadsItsSavesFromAFolderOfAnyName) {
  VornProcess vorn;
  // The folder name mixes characters that are special in XML and in URLs: &, <, >, # and %.
  vorn.WriteConfig("SaveDir=A&B <C> #D %E F\r\n");
  const QString data = vorn.Home() + "/odd &<#% </string>/share";
  vorn.WriteScript(QJsonObject{
      {"on", QJsonObject{{"setAppPath", QJsonArray{QJsonObject{{"load", "$argplayers"}}}}}}});
  // The data home comes from XDG_DATA_HOME, and here it contains those characters too, as well as
  // a closing string tag.
  ASSERT_TRUE(vorn.Start({}, QString(), {{"XDG_DATA_HOME", data}}));
  ASSERT_TRUE(vorn.WaitForTrace("probeLoaded")) << vorn.Trace().join('\n');
  EXPECT_TRUE(vorn.CallsFromMovie()
                  .filter("probeLoaded")
                  .value(0)
                  .contains("<string>&amp;lt;data&amp;gt;&amp;lt;/data&amp;gt;&#13;\\n</string>"))
      << vorn.Trace().join('\n');
  // The folder is created with the configured name exactly as written, not escaped.
  EXPECT_TRUE(QFile::exists(data + "/Oxtander/A&B <C> #D %E F/SAVE/players"));
}

TEST(MainWindow, SharedDirKeepsTheSavesInTheFolderAllUsersShare) {
  VornProcess vorn;
  QTemporaryDir shared;
  vorn.WriteConfig("SaveDir=GAME\nsharedDir=1\n");
  // With sharedDir=1, the root comes from VORN_SHARED_DATA_DIR instead of the data home.
  ASSERT_TRUE(vorn.Start({}, QString(), {{"VORN_SHARED_DATA_DIR", shared.path()}}));
  ASSERT_TRUE(vorn.WaitForTrace("setOptions"));
  EXPECT_TRUE(vorn.CallsToMovie().contains(
      Request("setAppPath", "file://" + shared.path() + "/Oxtander/GAME/SAVE/")));
  EXPECT_TRUE(QFile::exists(shared.path() + "/Oxtander/GAME/SAVE/options"));
  // Nothing is created in the user's own data home.
  EXPECT_FALSE(QFile::exists(vorn.DataHome() + "/Oxtander"));
}

TEST(MainWindow, WithoutADataFolderTheGameDoesNotStart) {
  VornProcess vorn;
  vorn.WriteConfig("SaveDir=GAME\nsharedDir=1\n");
  vorn.ExpectBox(
      "There is no shared folder for the game's saves: VORN_SHARED_DATA_DIR is set, but not to "
      "an absolute folder below the root.");
  // An empty VORN_SHARED_DATA_DIR counts as set but not absolute, so the box above is shown.
  ASSERT_TRUE(vorn.Start({}, QString(), {{"VORN_SHARED_DATA_DIR", ""}}));
  const QString message = vorn.WindowId();
  ASSERT_FALSE(message.isEmpty());
  // The box has to be answered before the process ends.
  ASSERT_TRUE(vorn.AnswerWithReturn(message));
  // The exit code is 1, and the empty trace shows that the movie never started.
  EXPECT_EQ(vorn.WaitForExit(10000), 1);
  EXPECT_TRUE(vorn.Trace().isEmpty());
  EXPECT_FALSE(QFile::exists("/var/games/Oxtander/GAME"));
  // Neither location gets a folder.
  EXPECT_FALSE(QFile::exists(vorn.DataHome() + "/Oxtander"));
}

TEST(MainWindow, ASecondStartSendsTheCurrentOptions) {
  VornProcess vorn;
  vorn.WriteConfig("SaveDir=GAME\r\n");
  const QString save = vorn.DataHome() + "/Oxtander/GAME/SAVE/";
  QDir().mkpath(save);
  // The options file is written with an LF line end and no final newline.
  test::WriteFile(save + "options", "<data volume=\"3\"/>\nsecond line");
  ASSERT_TRUE(vorn.Start());
  ASSERT_TRUE(vorn.WaitForTrace("> <invoke name=\"setOptions\""));
  // It is sent with each line ended as CRLF, including a CRLF added after the last line:
  // "...\nsecond line" becomes "...\r\nsecond line\r\n".
  EXPECT_TRUE(vorn.CallsToMovie().contains(
      Request("setOptions", "<data volume=\"3\"/>\\r\\nsecond line\\r\\n")))
      << vorn.Trace().join('\n');
}

TEST(MainWindow, CheatsAreOnOnlyWithUseCheatsFirst) {
  // Cheats are on only when the very first argument is exactly "useCheats". It counts neither in a
  // later place nor in other letter case.
  const std::pair<QStringList, QString> cases[] = {
      {{"useCheats"}, "true"},
      {{"useCheats", "noCheckFS"}, "true"},
      {{"noCheckFS", "useCheats"}, "false"},
      {{"usecheats"}, "false"},
      {{}, "false"},
  };
  for (const auto& [arguments, expected] : cases) {
    SCOPED_TRACE(arguments.join(' ').toStdString());
    // Each case starts a fresh process.
    VornProcess vorn;
    ASSERT_TRUE(vorn.Start(arguments));
    ASSERT_TRUE(vorn.WaitForTrace("useCheats"));
    EXPECT_TRUE(vorn.CallsToMovie().contains(Request("useCheats", expected)));
  }
}

// What vorn's log says when it ends without the movie's exit (app/tfrmmain.h).
const QString kExitForced = "the movie did not close the window within five seconds";

TEST(MainWindow, AMovieThatIgnoresExitIsLeftFiveSecondsAfterTheFirstAttempt) {
  VornProcess vorn;
  ASSERT_TRUE(vorn.Start());
  ASSERT_TRUE(vorn.WaitForTrace("probeReady"));
  const qint64 first = vorn.Elapsed();
  ASSERT_TRUE(vorn.CloseWindow());
  // Repeated closes do not send externalExit again or restart the wait.
  ASSERT_TRUE(vorn.CloseWindow());
  ASSERT_TRUE(vorn.CloseWindow());
  EXPECT_EQ(vorn.WaitForExit(20000), 0);
  // The five seconds are counted from the first close; 4800 leaves room for timer slack.
  EXPECT_GE(vorn.Elapsed() - first, 4800);
  EXPECT_EQ(vorn.Log().filter(kExitForced).size(), 1);
  // Exactly one externalExit reaches the movie for all three closes.
  EXPECT_EQ(vorn.CallsToMovie().count(Request("externalExit", "\"exit\"")), 1);
}

TEST(MainWindow, AMovieThatAnswersExitClosesTheWindowAtOnce) {
  VornProcess vorn;
  vorn.WriteScript(AnswerExit());
  ASSERT_TRUE(vorn.Start());
  ASSERT_TRUE(vorn.WaitForTrace("probeScript"));
  ASSERT_TRUE(vorn.CloseWindow());
  EXPECT_EQ(vorn.WaitForExit(20000), 0);
  EXPECT_TRUE(vorn.Log().filter(kExitForced).isEmpty());  // the movie's own exit
  // The window closed because of the movie's single command call, not the timeout.
  EXPECT_EQ(vorn.CallsFromMovie().filter("name=\"command\"").size(), 1);
}

TEST(MainWindow, WithoutAMovieTheWindowClosesAtOnceWithoutAsking) {
  VornProcess vorn;
  vorn.RemoveMovie();
  ASSERT_TRUE(vorn.Start());
  ASSERT_FALSE(vorn.WindowId().isEmpty());
  ASSERT_TRUE(vorn.CloseWindow());
  // At once: the window is gone well before the five seconds a movie would get.
  EXPECT_TRUE(test::WaitUntil([&] { return vorn.WindowId(0).isEmpty(); }, 3000));
  EXPECT_EQ(vorn.WaitForExit(15000), 0);
  EXPECT_TRUE(vorn.CallsToMovie().filter("externalExit").isEmpty());
  // Without a movie, nothing is sent to it and nothing comes from it.
  EXPECT_TRUE(vorn.CallsFromMovie().isEmpty());
}

TEST(MainWindow, ASmallScreenEndsTheGameWithAMessage) {
  // 1280x720 is too small, while 1024x768 below is accepted, so the check is not a plain pixel
  // count or width.
  test::VirtualDisplay display("1280x720");
  ASSERT_FALSE(display.Name().isEmpty());
  VornProcess vorn;
  vorn.ExpectBox("Sorry, game does not support your resolution");
  ASSERT_TRUE(vorn.Start({}, display.Name()));
  // The box, not the window it stands for: both are on screen now.
  const QString message = vorn.MessageBoxId();
  ASSERT_FALSE(message.isEmpty());
  // Saves a screenshot of the whole screen to the temp folder while the box is up.
  vorn.Tool("import", {"-window", "root", QDir::temp().filePath("vorn-small-screen.png")});
  ASSERT_TRUE(vorn.AnswerWithReturn(message));
  // Unlike the missing data folder, which exits with 1, this ending exits with 0 and never asks
  // the movie to exit.
  EXPECT_EQ(vorn.WaitForExit(10000), 0);
  EXPECT_TRUE(vorn.CallsToMovie().filter("externalExit").isEmpty());
}

TEST(MainWindow, A1024By768ScreenIsAccepted) {
  test::VirtualDisplay display("1024x768");
  VornProcess vorn;
  vorn.WriteScript(AnswerExit());
  ASSERT_TRUE(vorn.Start({}, display.Name()));
  ASSERT_TRUE(vorn.WaitForTrace("probeReady"));
  const QString geometry =
      vorn.Tool("xdotool", {"getwindowgeometry", vorn.WindowId()}).value_or("");
  // On an accepted screen, the window takes the whole 1024x768.
  EXPECT_TRUE(geometry.contains("Geometry: 1024x768")) << geometry;
  EXPECT_TRUE(vorn.Running());
}

}  // namespace
