#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <random>
#include <thread>

#include "crash_texts.h"
#include "file_bytes.h"
#include "qstring_printer.h"
#include "storage/save_file.h"
#include "storage/save_name.h"

namespace storage {
namespace {

using namespace Qt::Literals::StringLiterals;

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

// Starts the writer, waits until it is about to write, lets it run for `delay` and kills it
// with SIGKILL. An empty string when it died of that kill, else what happened instead.
std::string RunAndKill(const QString& folder, std::chrono::microseconds delay) {
  int out[2];
  if (::pipe(out) != 0) return "pipe failed";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  const QByteArray program = VORN_CRASH_WRITER;
  const QByteArray folderArg = QFile::encodeName(folder);
  char* argv[] = {const_cast<char*>(program.constData()), const_cast<char*>(folderArg.constData()),
                  const_cast<char*>("slot1"), nullptr};
  pid_t pid = -1;
  const int spawned = posix_spawn(&pid, program.constData(), &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(out[1]);
  if (spawned != 0) {
    ::close(out[0]);
    return "cannot start " + program.toStdString();
  }
  pollfd ready{out[0], POLLIN, 0};
  const bool started = ::poll(&ready, 1, kReadyTimeoutMs) == 1;
  if (started) std::this_thread::sleep_for(delay);
  ::kill(pid, SIGKILL);
  int status = 0;
  ::waitpid(pid, &status, 0);
  ::close(out[0]);
  if (!started) return "the writer never got ready";
  if (!WIFSIGNALED(status) || WTERMSIG(status) != SIGKILL) return "the writer ended on its own";
  return {};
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
    const QByteArray bytes = FileBytes(save);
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
