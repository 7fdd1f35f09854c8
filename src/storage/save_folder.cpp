#include "storage/save_folder.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

#include "common/log.h"
#include "platform/os/folder_handle.h"
#include "storage/text_file.h"

namespace storage {
namespace {

using namespace Qt::Literals::StringLiterals;

constexpr vorn::LogChannel kLog{"storage"};

const QString kStudioFolder = u"Oxtander"_s;
const QString kSaveLevel = u"SAVE"_s;
const QString kPlayersFile = u"players"_s;
const QString kOptionsFile = u"options"_s;
// The movie expects the players default escaped and the options default plain; both are
// stored exactly as written here.
const QString kDefaultPlayers = u"&lt;data&gt;&lt;/data&gt;"_s;
const QString kDefaultOptions = u"<data></data>"_s;

// A replacement's temporary file lives for milliseconds; one this old is what a crash left,
// never the file of a write in progress (another user's game may be saving into a shared
// folder right now).
constexpr std::time_t kStaleTemporaryAge = 60;
// Save names may open folders below the save folder; deeper ones than this are not searched.
constexpr int kMaxCleanDepth = 16;

// Cleaning up is a courtesy: whatever fails is left for the next start.
void RemoveStaleTemporaryFiles(const os::FolderHandle& folder, std::time_t now, int depth) {
  vorn::Error error;
  const auto entries = folder.Entries(&error);
  if (!entries) {
    kLog.Info("left the folder's temporary files as they are: " + error.message());
    return;
  }
  for (const os::FolderHandle::Entry& entry : *entries) {
    if (entry.kind == os::FolderHandle::Entry::Kind::File && os::IsTemporaryFileName(entry.name) &&
        now - entry.modified >= kStaleTemporaryAge) {
      if (!folder.RemoveFile(entry.name, &error))
        kLog.Info("left a temporary file where it is: " + error.message());
    } else if (entry.kind == os::FolderHandle::Entry::Kind::Folder && depth < kMaxCleanDepth) {
      if (const auto child = folder.OpenChild(entry.name, &error))
        RemoveStaleTemporaryFiles(*child, now, depth + 1);
      else
        kLog.Info("left the temporary files below a folder as they are: " + error.message());
    }
  }
}

// A level that cannot be made is not an error yet: the save that needs it reports it.
void MakeLevel(const QString& path) {
  if (!QDir().mkdir(path) && !QFileInfo(path).isDir())
    kLog.Info(u"the folder \"%1\" was not created; saves below it will fail"_s.arg(path));
}

}  // namespace

QString MakeSaveFolder(const QString& dataFolder, const QString& gameFolderName) {
  // One level per step and nothing above the studio folder: the data folder belongs to the
  // platform, and when it is not there the saves should fail rather than a whole chain of
  // folders appear somewhere unexpected.
  QString path = dataFolder + u'/' + kStudioFolder + u'/';
  MakeLevel(path);
  path += gameFolderName + u'/';
  MakeLevel(path);
  path += kSaveLevel + u'/';
  MakeLevel(path);
  if (const auto folder = os::FolderHandle::Open(path))
    RemoveStaleTemporaryFiles(*folder, std::time(nullptr), 0);
  return path;
}

void CreatePlayersIfMissing(const QString& saveFolder) {
  const QString path = saveFolder + kPlayersFile;
  if (QFileInfo::exists(path)) return;
  // The game starts without it; its first save of the players tries again.
  if (vorn::Error error; !WriteTextLines(path, {kDefaultPlayers}, &error))
    kLog.Warning("the players file was not created: " + error.message());
}

std::optional<QString> OptionsAtCreation(const QString& saveFolder, vorn::Error* error) {
  const QString path = saveFolder + kOptionsFile;
  QStringList lines;
  if (QFileInfo::exists(path)) {
    std::optional<QStringList> read = ReadTextLines(path, error);
    if (!read) return std::nullopt;
    lines = *std::move(read);
  } else {
    lines = {kDefaultOptions};
    if (!WriteTextLines(path, lines, error)) return std::nullopt;
  }
  return LinesText(lines);
}

}  // namespace storage
