// The real vorn when its movie fails: the engine's process is killed in full screen, or the
// movie cannot be loaded. The test answers vorn's message box as the player would.
#include <gtest/gtest.h>

#include <QDirIterator>
#include <QJsonArray>
#include <QJsonObject>
#include <csignal>
#include <map>

#include "host_requests.h"
#include "processes.h"
#include "qstring_printer.h"
#include "vorn_process.h"

namespace {

using test::Request;
using test::VornProcess;

// Every file below `folder` with its bytes.
std::map<QString, QByteArray> FilesBelow(const QString& folder) {
  std::map<QString, QByteArray> files;
  QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString path = it.next();
    files[path] = test::ReadBytes(path);
  }
  return files;
}

TEST(EngineFailure, ACrashInFullScreenGivesTheDesktopItsModeBackAndTheGameStartsAgain) {
  test::VirtualDisplay display("1280x1024", WITH_XORG_DUMMY);
  VornProcess vorn;
  vorn.ExpectBox("The game stopped unexpectedly. Start it again?");
  vorn.WriteConfig("SaveDir=GAME\r\n");
  vorn.WriteScript(QJsonObject{
      {"onStart",
       QJsonArray{QJsonObject{{"call", "command"},
                              {"args", QJsonArray{"<data fileName=\"slot1\">level 7</data>"}}},
                  QJsonObject{{"call", "saved"}}}}});
  ASSERT_TRUE(vorn.Start({}, display.Name()));
  ASSERT_TRUE(test::WaitUntil(
      [&] { return vorn.CallsToMovie().count(Request("checkFullScreen", "true")) == 2; }, 20000))
      << vorn.Trace().join('\n');
  ASSERT_TRUE(vorn.WaitForTrace("name=\"saved\"")) << vorn.Trace().join('\n');
  ASSERT_EQ(vorn.ScreenSize(), "1024 x 768");
  const QString save = vorn.DataHome() + "/Oxtander/GAME/SAVE/";
  const auto saves = FilesBelow(save);
  ASSERT_EQ(saves.count(save + "slot1"), 1u);
  vorn.WriteScript(QJsonObject{});  // the movie started again saves nothing of its own

  const QList<qint64> renderers = test::RendererProcesses(vorn.Pid());
  ASSERT_FALSE(renderers.isEmpty());
  for (const qint64 pid : renderers) ::kill(static_cast<pid_t>(pid), SIGKILL);

  EXPECT_TRUE(test::WaitUntil([&] { return vorn.ScreenSize() == "1280 x 1024"; }, 20000));
  const QString box = vorn.MessageBoxId();
  ASSERT_FALSE(box.isEmpty());
  EXPECT_EQ(vorn.ScreenSize(), "1280 x 1024");  // still, while the player decides
  ASSERT_TRUE(vorn.AnswerWithReturn(box));      // the default answer: start again

  ASSERT_TRUE(test::WaitUntil(
      [&] { return vorn.CallsFromMovie().filter("name=\"probeReady\"").size() == 2; }, 30000))
      << vorn.Trace().join('\n');
  // The three start calls, twice, each time in a row; and the new movie received them.
  const QStringList sent = vorn.CallsToMovie();
  QList<qsizetype> starts;
  for (qsizetype i = 0; i < sent.size(); ++i) {
    if (sent[i] == Request("setAppPath", "file://" + save)) starts << i;
  }
  ASSERT_EQ(starts.size(), 2) << sent.join('\n');
  for (const qsizetype at : starts) {
    EXPECT_EQ(sent.mid(at + 1, 2), (QStringList{Request("useCheats", "false"),
                                                Request("setOptions", "<data></data>\\r\\n")}));
  }
  ASSERT_TRUE(test::WaitUntil(
      [&] { return vorn.CallsFromMovie().filter("<string>setOptions</string>").size() == 2; },
      20000))
      << vorn.Trace().join('\n');
  // Full screen again, as when the program started on this desktop.
  EXPECT_TRUE(test::WaitUntil([&] { return vorn.ScreenSize() == "1024 x 768"; }, 20000));
  EXPECT_EQ(FilesBelow(save), saves);
  EXPECT_TRUE(vorn.Running());
}

TEST(EngineFailure, AMovieThatCannotBeLoadedEndsTheProgramAfterSayingSo) {
  for (const QByteArray& movie : {QByteArray("this is not a movie"), QByteArray()}) {
    SCOPED_TRACE(movie.isEmpty() ? "an empty file" : "a text file");
    VornProcess vorn;
    vorn.ExpectBox("The game could not be loaded and will now close.");
    test::WriteFile(vorn.InstallPath("data"), movie);
    ASSERT_TRUE(vorn.Start());
    const QString box = vorn.MessageBoxId();
    ASSERT_FALSE(box.isEmpty());
    EXPECT_TRUE(vorn.Running());  // until the player has read it
    ASSERT_TRUE(vorn.AnswerWithReturn(box));
    EXPECT_EQ(vorn.WaitForExit(20000), 0);
    EXPECT_TRUE(vorn.CallsFromMovie().isEmpty());
  }
}

}  // namespace
