// Crashes while a save is being replaced: a writer process (crash_writer.cpp) killed after
// each step of the replacement in turn, and killed at random moments.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QStringList>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "crash_texts.h"
#include "files.h"
#include "platform/os/folder_handle.h"
#include "qstring_printer.h"
#include "storage/save_file.h"
#include "storage/save_folder.h"
#include "storage/save_name.h"

namespace storage {
namespace {

using namespace Qt::Literals::StringLiterals;
using os::IsTemporaryFileName;
using os::ReplaceStep;

constexpr int kRuns = 200;
constexpr int kReadyTimeoutMs = 10000;

// Kills should fall anywhere in the first few writes, however fast the disk: the longest delay
// is three writes of the larger text, timed here once.
std::chrono::microseconds LongestDelay() {
  QTemporaryDir dir;
  const auto start = std::chrono::steady_clock::now();
  WriteSaveFile(dir.path() + u'/', u"timing"_s, CrashText(1));
  const auto write = std::chrono::steady_clock::now() - start;
  return std::max(std::chrono::microseconds(2000),
                  std::chrono::duration_cast<std::chrono::microseconds>(3 * write));
}

// Starts the writer with `arguments` after its program name, its standard output into a pipe
// whose reading end lands in *output; -1 when it could not start.
pid_t StartWriter(const QStringList& arguments, int* output) {
  int out[2];
  if (::pipe(out) != 0) return -1;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  std::vector<QByteArray> bytes{VORN_CRASH_WRITER};
  for (const QString& argument : arguments) bytes.push_back(QFile::encodeName(argument));
  std::vector<char*> argv;
  for (QByteArray& argument : bytes) argv.push_back(argument.data());
  argv.push_back(nullptr);
  pid_t pid = -1;
  const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(out[1]);
  if (spawned != 0) {
    ::close(out[0]);
    return -1;
  }
  *output = out[0];
  return pid;
}

// Waits for the writer to end: an empty string when it died of SIGKILL, else what happened.
std::string KilledOrWhy(pid_t pid) {
  int status = 0;
  ::waitpid(pid, &status, 0);
  if (WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) return {};
  if (WIFEXITED(status) && WEXITSTATUS(status) == 3) return "the writer never reached the step";
  return "the writer ended on its own";
}

// Starts the writer, waits until it is about to write, lets it run for `delay` and kills it
// with SIGKILL. An empty string when it died of that kill, else what happened instead.
std::string RunAndKill(const QString& folder, std::chrono::microseconds delay) {
  int output = -1;
  const pid_t pid = StartWriter({folder, u"slot1"_s}, &output);
  if (pid < 0) return "cannot start " VORN_CRASH_WRITER;
  pollfd ready{output, POLLIN, 0};
  const bool started = ::poll(&ready, 1, kReadyTimeoutMs) == 1;
  if (started) std::this_thread::sleep_for(delay);
  ::kill(pid, SIGKILL);
  const std::string why = KilledOrWhy(pid);
  ::close(output);
  if (!started) return "the writer never got ready";
  return why;
}

// The temporary files of replacements in `folder`.
QStringList TemporaryFilesIn(const QString& folder) {
  QStringList found;
  for (const QString& entry : QDir(folder).entryList(QDir::Files | QDir::Hidden)) {
    if (IsTemporaryFileName(entry)) found << entry;
  }
  return found;
}

// A process killed between two steps of a replacement leaves the old text or the new one,
// never a mix; the temporary file it may leave is cleaned away by the next start, once stale.
TEST(SaveCrash, AKillAfterEachStepOfAReplacementLeavesOneCompleteText) {
  const struct {
    ReplaceStep step;
    const char* name;
    int survivor;  // the text whose bytes the save holds
    bool leftover;
  } kStops[] = {
      {ReplaceStep::TemporaryCreated, "temporary file created", 0, true},
      {ReplaceStep::Written, "written", 0, true},
      {ReplaceStep::Synced, "synced", 0, true},
      {ReplaceStep::Closed, "closed", 0, true},
      {ReplaceStep::Renamed, "renamed", 1, false},
      {ReplaceStep::FolderSynced, "folder synced", 1, false},
  };
  for (const auto& stop : kStops) {
    SCOPED_TRACE(stop.name);
    QTemporaryDir data;
    const QString folder = MakeSaveFolder(data.path(), u"GAME"_s);
    ASSERT_TRUE(WriteSaveFile(folder, u"slot1"_s, CrashText(0)));

    int output = -1;
    const pid_t pid =
        StartWriter({folder, u"slot1"_s, QString::number(static_cast<int>(stop.step))}, &output);
    ASSERT_GE(pid, 0) << "cannot start " VORN_CRASH_WRITER;
    ASSERT_EQ(KilledOrWhy(pid), "");
    ::close(output);

    EXPECT_EQ(test::ReadBytes(folder + u"slot1"_s), CrashBytes(stop.survivor));
    const QStringList leftovers = TemporaryFilesIn(folder);
    EXPECT_EQ(leftovers.size(), stop.leftover ? 1 : 0) << leftovers.join(u' ');

    // The next start, a minute on.
    const QDateTime minuteAgo = QDateTime::currentDateTime().addSecs(-61);
    for (const QString& name : leftovers) {
      QFile file(folder + name);
      ASSERT_TRUE(file.open(QIODevice::ReadWrite));
      ASSERT_TRUE(file.setFileTime(minuteAgo, QFileDevice::FileModificationTime));
    }
    EXPECT_EQ(MakeSaveFolder(data.path(), u"GAME"_s), folder);
    EXPECT_EQ(TemporaryFilesIn(folder), QStringList());
    EXPECT_EQ(test::ReadBytes(folder + u"slot1"_s), CrashBytes(stop.survivor));
  }
}

TEST(SaveCrash, AKillAtAnyMomentLeavesOneCompleteText) {
  QTemporaryDir dir;
  const QString folder = dir.path() + u'/';
  const QString save = folder + u"slot1"_s;
  const QByteArray texts[] = {CrashBytes(0), CrashBytes(1)};
  ASSERT_NE(texts[0], texts[1]);

  const unsigned seed = std::random_device{}();
  RecordProperty("seed", std::to_string(seed));
  std::mt19937 random(seed);
  std::uniform_int_distribution<int> delayUs(0, static_cast<int>(LongestDelay().count()));
  int seen[2] = {0, 0};
  for (int run = 0; run < kRuns; ++run) {
    const int delay = delayUs(random);
    SCOPED_TRACE("run " + std::to_string(run) + ", killed after " + std::to_string(delay) +
                 " us, seed " + std::to_string(seed));
    ASSERT_EQ(RunAndKill(folder, std::chrono::microseconds(delay)), "");
    if (!QFileInfo::exists(save)) {
      ASSERT_EQ(seen[0] + seen[1], 0) << "a complete save went missing";
      continue;
    }
    const QByteArray bytes = test::ReadBytes(save);
    ASSERT_TRUE(bytes == texts[0] || bytes == texts[1])
        << "a save of " << bytes.size() << " bytes is neither text";
    ++seen[bytes == texts[0] ? 0 : 1];
  }
  EXPECT_GT(seen[0], 0) << "no kill fell between the two writes; the delays are too short";
  EXPECT_GT(seen[1], 0);

  // Kills during a write leave temporary files behind; none of them can pass for a save: the
  // movie can neither name nor delete one.
  int leftovers = 0;
  for (const QString& entry : QDir(folder).entryList(QDir::AllEntries | QDir::Hidden |
                                                     QDir::System | QDir::NoDotAndDotDot)) {
    if (entry == u"slot1"_s) continue;
    ++leftovers;
    EXPECT_TRUE(entry.startsWith(QLatin1String(kTemporaryFilePrefix))) << entry;
    EXPECT_FALSE(WriteSaveFile(folder, entry, u"x"_s)) << entry;
    EXPECT_FALSE(DeleteSaveFile(folder, entry)) << entry;
  }
  RecordProperty("leftover_temporary_files", leftovers);
}

}  // namespace
}  // namespace storage
