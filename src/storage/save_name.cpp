#include "storage/save_name.h"

namespace storage {
namespace {

using namespace Qt::Literals::StringLiterals;

std::optional<SaveName> Refuse(vorn::Error* error, const QString& fileName, const QString& why) {
  vorn::Error::Set(error, u"Refused the save name \"%1\": %2"_s.arg(fileName, why));
  return std::nullopt;
}

}  // namespace

std::optional<SaveName> ParseSaveName(const QString& fileName, vorn::Error* error) {
  if (fileName.isEmpty()) return Refuse(error, fileName, u"it is empty"_s);
  if (fileName.contains(QChar(0))) return Refuse(error, fileName, u"it holds a NUL"_s);
  // The movie was written for Windows, where a backslash separates levels too; reading it as a
  // literal character here would put the file where the movie cannot find it again.
  QString name = fileName;
  name.replace(u'\\', u'/');
  if (name.startsWith(u'/')) return Refuse(error, fileName, u"it is absolute"_s);

  QStringList levels = name.split(u'/');
  if (levels.last().isEmpty() || levels.last() == u"."_s) {
    return Refuse(error, fileName, u"it names a folder"_s);
  }
  SaveName result;
  for (const QString& level : levels) {
    if (level == u".."_s) return Refuse(error, fileName, u"it goes up a level"_s);
    if (level.isEmpty() || level == u"."_s) continue;
    result.folders.append(level);
  }
  result.file = result.folders.takeLast();
  if (result.file.startsWith(QLatin1String(kTemporaryFilePrefix))) {
    return Refuse(error, fileName, u"the name is kept for temporary files"_s);
  }
  return result;
}

}  // namespace storage
