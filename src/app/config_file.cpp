/*
 * Turns a name=value file's bytes into an ordered list of name and value pairs, then answers each
 * lookup with a case-insensitive linear search where the earliest pair wins. Load only opens the
 * file and hands its bytes to FromBytes.
 */
#include "app/config_file.h"

#include <QFile>

namespace app {

ConfigFile ConfigFile::Load(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  return FromBytes(file.readAll());
}

ConfigFile ConfigFile::FromBytes(const QByteArray& bytes) {
  // Drops the byte-order mark before decoding, so the first line's name carries no invisible
  // character and still matches.
  static const QByteArray kBom("\xEF\xBB\xBF");
  const QString text =
      QString::fromUtf8(bytes.startsWith(kBom) ? bytes.sliced(kBom.size()) : bytes);

  ConfigFile config;
  qsizetype start = 0;
  while (start < text.size()) {
    qsizetype end = start;
    while (end < text.size() && text[end] != u'\r' && text[end] != u'\n') ++end;
    const QStringView line = QStringView(text).sliced(start, end - start);
    // Only the first "=" splits, so "link=a=b" gives name "link" and value "a=b", and "=x" gives
    // an empty name.
    const qsizetype equals = line.indexOf(u'=');
    if (equals >= 0)
      config.m_entries.append({line.first(equals).toString(), line.sliced(equals + 1).toString()});
    start = end + 1;  // past the CR or LF, or past the end
    if (end < text.size() && text[end] == u'\r' && start < text.size() && text[start] == u'\n')
      ++start;
  }
  return config;
}

QString ConfigFile::Value(QStringView name) const {
  for (const auto& [entry, value] : m_entries) {
    if (name.compare(entry, Qt::CaseInsensitive) == 0) return value;
  }
  return {};
}

}  // namespace app
