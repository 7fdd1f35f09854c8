// The real vorn executable, copied with its engine folder to a folder of its own.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include "qstring_printer.h"
#include "vorn_process.h"
#include "wait.h"

namespace {

// Copies a folder's files and subfolders into `to`, one level at a time through recursion, and
// returns false as soon as any copy fails. QFile::copy will not overwrite, so each target must not
// exist yet.
bool CopyTree(const QString& from, const QString& to) {
  QDir().mkpath(to);
  const QDir source(from);
  for (const QFileInfo& entry :
       source.entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot)) {
    const QString target = QDir(to).filePath(entry.fileName());
    if (entry.isDir() ? !CopyTree(entry.filePath(), target)
                      : !QFile::copy(entry.filePath(), target))
      return false;
  }
  return true;
}

// Builds a fresh install from the executable, its engine folder and the probe movie saved as
// "data". It then waits for the movie's first call to appear in the trace.
TEST(VornBinary, RunsFromACopiedFolderAndTracesTheMoviesCalls) {
  QTemporaryDir install;
  ASSERT_TRUE(install.isValid());
  const QString bin = QDir(VORN_RUNTIME_DIR).absolutePath();
  ASSERT_TRUE(QFile::copy(bin + "/vorn", install.filePath("vorn")));
  ASSERT_TRUE(CopyTree(bin + "/engine", install.filePath("engine")));
  ASSERT_TRUE(QFile::copy(VORN_PROBE_MOVIE, install.filePath("data")));

  const QString trace = install.filePath("trace.txt");
  QProcess vorn;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("VORN_TRACE", trace);
  // Without VORN_ENGINE_DIR from the test environment, the run has only the copied engine folder
  // beside the executable.
  env.remove("VORN_ENGINE_DIR");
  vorn.setProcessEnvironment(env);
  vorn.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  vorn.start(install.filePath("vorn"), {});
  ASSERT_TRUE(vorn.waitForStarted());

  const bool heard = test::WaitUntil(
      [&] { return test::ReadLines(trace).join('\n').contains("< <invoke name=\"probeReady\""); },
      30000);
  // vorn is stopped before the checks, so a failed wait still ends the process and the trace is
  // read complete.
  vorn.kill();
  vorn.waitForFinished();
  ASSERT_TRUE(heard) << test::ReadLines(trace).join('\n');
  for (const QString& line : test::ReadLines(trace)) {
    // Each trace line must carry one of the two direction marks, "< " or "> ".
    EXPECT_TRUE(line.startsWith("< ") || line.startsWith("> ")) << line;
  }
}

// A packaged game's movie may be a link into a shared folder: the install's own links are
// followed, and the movie plays.
TEST(VornBinary, PlaysAMovieThatIsALinkToAFileElsewhere) {
  QTemporaryDir shared;
  ASSERT_TRUE(shared.isValid());
  ASSERT_TRUE(QFile::copy(VORN_PROBE_MOVIE, shared.filePath("game.swf")));
  test::VornProcess vorn;
  // The install's own movie is taken away, so the link below is the only "data" file there.
  vorn.RemoveMovie();
  ASSERT_TRUE(QFile::link(shared.filePath("game.swf"), vorn.InstallPath("data")));
  ASSERT_TRUE(vorn.Start());
  EXPECT_TRUE(vorn.WaitForTrace("< <invoke name=\"probeReady\"")) << vorn.Trace().join('\n');
}

}  // namespace
