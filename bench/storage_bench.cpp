// Time to durably replace one save, beside the floor of the same machine.
//   storage_bench [FOLDER] [ROUNDS]
// FOLDER (default: a temporary folder) should lie on the disk the saves live on: on a memory
// file system fsync costs nothing and the figures say nothing. ROUNDS defaults to 200.
//
// Each round times, in rotating order so a slow spell of the disk hits all alike:
//   WriteSaveFile    the host's path: text with LF line ends in, name checks, CR LF and
//                    Windows-1252, temporary file, fsync, rename, fsync of the folder
//   ReplaceFile      the file part of it alone, on the bytes WriteSaveFile would write
//   text to bytes    the rest of it: CR LF line ends and Windows-1252
//   floor            the same bytes with plain C calls: open, write, fsync, close, rename
//   floor + folder   the floor followed by fsync of the folder, which makes the rename itself
//                    survive a power cut; the like-for-like floor of WriteSaveFile
#include <fcntl.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <QByteArray>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

#include "platform/os/folder_handle.h"
#include "storage/save_file.h"
#include "storage/text_file.h"
#include "write_floor.h"

namespace {

constexpr int kDefaultRounds = 200;
constexpr int kWarmUpRounds = 5;

// A save as the movie writes it: escaped XML, LF line ends, now and then a character beyond
// ASCII.
QString SaveText(qsizetype bytes) {
  QString text;
  for (int i = 0; text.size() < bytes; ++i) {
    text += QStringLiteral("&lt;item id=&quot;%1&quot; name=&quot;Caf\u00e9 %2&quot;/&gt;\n")
                .arg(i)
                .arg(i * 7919 % 1000);
  }
  text.truncate(bytes);
  return text;
}

const char* FileSystemName(const QString& folder) {
  struct statfs info {};
  if (statfs(QFile::encodeName(folder).constData(), &info) != 0) return "unknown";
  switch (static_cast<unsigned long>(info.f_type)) {
    case 0xEF53:
      return "ext2/3/4";
    case 0x58465342:
      return "xfs";
    case 0x9123683E:
      return "btrfs";
    case 0x01021994:
      return "tmpfs (fsync is free: figures mean nothing)";
    case 0x794C7630:
      return "overlayfs";
    default:
      return "other";
  }
}

struct Figures {
  double median = 0;
  double p25 = 0;
  double p75 = 0;
};

Figures Summarise(std::vector<double> ms) {
  std::sort(ms.begin(), ms.end());
  const auto at = [&](double q) { return ms[static_cast<size_t>(q * (ms.size() - 1) + 0.5)]; };
  return {at(0.5), at(0.25), at(0.75)};
}

struct Row {
  const char* label;
  std::function<bool()> run;
  std::vector<double> ms;
};

// Runs every row once per round, starting each round one row further on.
bool Measure(std::vector<Row>& rows, int rounds) {
  QElapsedTimer clock;
  for (int round = -kWarmUpRounds; round < rounds; ++round) {
    for (size_t k = 0; k < rows.size(); ++k) {
      Row& row = rows[(static_cast<size_t>(round + kWarmUpRounds) + k) % rows.size()];
      clock.start();
      if (!row.run()) {
        std::fprintf(stderr, "storage_bench: %s failed\n", row.label);
        return false;
      }
      const double ms = static_cast<double>(clock.nsecsElapsed()) / 1e6;
      if (round >= 0) row.ms.push_back(ms);
    }
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  QTemporaryDir temporary;
  const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : temporary.path();
  const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : kDefaultRounds;
  QTemporaryDir work(folder + QStringLiteral("/storage_bench-XXXXXX"));
  if (!work.isValid()) {
    std::fprintf(stderr, "storage_bench: cannot make a folder in %s\n", qPrintable(folder));
    return 1;
  }
  const QString save = work.path() + u'/';
  const QByteArray encodedSave = QFile::encodeName(save);
  bench::WriteFloor floor{encodedSave + ".floor-tmp", encodedSave + "floor", -1};
  floor.folderFd = ::open(encodedSave.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (floor.folderFd < 0) return 1;

  const std::optional<os::FolderHandle> saveFolder = os::FolderHandle::Open(save);
  if (!saveFolder) return 1;
  std::printf("Durable replacement of one save in %s (%s), %d rounds; median ms (p25-p75)\n",
              qPrintable(folder), FileSystemName(folder), rounds);
  const qsizetype sizes[] = {4 * 1024, 1024 * 1024};
  std::vector<std::vector<Row>> results;
  QStringList headers;
  for (const qsizetype size : sizes) {
    const QString text = SaveText(size);
    const QByteArray bytes = storage::TextFileBytes(text).value();
    std::vector<Row> rows;
    rows.push_back({"WriteSaveFile",
                    [&] { return storage::WriteSaveFile(save, QStringLiteral("slot1"), text); },
                    {}});
    rows.push_back({"  of which FolderHandle::ReplaceFile",
                    [&] { return saveFolder->ReplaceFile(QStringLiteral("slot2"), bytes); },
                    {}});
    // Timed among the others rather than in a loop of its own, where the text would stay in
    // the cache as it does not between saves.
    rows.push_back(
        {"  of which text to bytes", [&] { return storage::TextFileBytes(text).has_value(); }, {}});
    rows.push_back(
        {"floor: write, fsync, rename", [&] { return floor.Replace(bytes, false); }, {}});
    rows.push_back({"floor + fsync of the folder", [&] { return floor.Replace(bytes, true); }, {}});
    if (!Measure(rows, rounds)) return 1;
    results.push_back(std::move(rows));
    headers.push_back(QStringLiteral("%1 KB save").arg(size / 1024));
  }
  std::printf("%-36s", "");
  for (const QString& header : headers) std::printf("%24s", qPrintable(header));
  std::printf("\n");
  for (size_t r = 0; r < results[0].size(); ++r) {
    std::printf("%-36s", results[0][r].label);
    for (const auto& rows : results) {
      const Figures f = Summarise(rows[r].ms);
      std::printf("%24s",
                  qPrintable(QString::asprintf("%.3f (%.3f-%.3f)", f.median, f.p25, f.p75)));
    }
    std::printf("\n");
  }
  for (size_t floorRow : {3u, 4u}) {
    std::printf("%-36s",
                floorRow == 3 ? "WriteSaveFile / floor" : "WriteSaveFile / floor + folder");
    for (const auto& rows : results) {
      std::printf("%23.2fx", Summarise(rows[0].ms).median / Summarise(rows[floorRow].ms).median);
    }
    std::printf("\n");
  }
  ::close(floor.folderFd);
  return 0;
}
