#include "storage/save_folder.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

#include "platform/os/folder_handle.h"
#include "storage/text_file.h"

namespace storage {
namespace {

using namespace Qt::Literals::StringLiterals;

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

void RemoveStaleTemporaryFiles(const os::FolderHandle& folder, std::time_t now, int depth) {
  const auto entries = folder.Entries();
  if (!entries) return;
  for (const os::FolderHandle::Entry& entry : *entries) {
    if (entry.kind == os::FolderHandle::Entry::Kind::File && os::IsTemporaryFileName(entry.name) &&
        now - entry.modified >= kStaleTemporaryAge) {
      folder.RemoveFile(entry.name);
    } else if (entry.kind == os::FolderHandle::Entry::Kind::Folder && depth < kMaxCleanDepth) {
      if (const auto child = folder.OpenChild(entry.name))
        RemoveStaleTemporaryFiles(*child, now, depth + 1);
    }
  }
}

}  // namespace

QString MakeSaveFolder(const QString& dataFolder, const QString& gameFolderName) {
  // One level per step and nothing above the studio folder: the data folder belongs to the
  // platform, and when it is not there the saves should fail rather than a whole chain of
  // folders appear somewhere unexpected.
  QString path = dataFolder + u'/' + kStudioFolder + u'/';
  QDir().mkdir(path);
  path += gameFolderName + u'/';
  QDir().mkdir(path);
  path += kSaveLevel + u'/';
  QDir().mkdir(path);
  if (const auto folder = os::FolderHandle::Open(path))
    RemoveStaleTemporaryFiles(*folder, std::time(nullptr), 0);
  return path;
}

void CreatePlayersIfMissing(const QString& saveFolder) {
  const QString path = saveFolder + kPlayersFile;
  if (QFileInfo::exists(path)) return;
  WriteTextLines(path, {kDefaultPlayers});  // a failure shows later, when the movie saves
}

std::optional<QString> OptionsAtCreation(const QString& saveFolder, QString* error) {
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
