#pragma once

#include <QByteArray>
#include <QString>
#include <QVector>
#include <utility>

namespace app {

/// The lines of a name=value configuration file, read once and never written. A name is
/// everything before the first "=", the value everything after it, both untrimmed; names
/// match in any letter case and the first line with a name wins. Lines without "=" mean
/// nothing. An absent name and an empty value are the same.
class ConfigFile {
 public:
  /// An empty configuration: every name absent.
  ConfigFile() = default;
  /// Reads the file at `path`; a missing or unreadable file gives an empty configuration.
  static ConfigFile Load(const QString& path);
  /// Parses file content: UTF-8, an optional leading byte-order mark, lines ending in CR LF,
  /// LF or CR.
  static ConfigFile FromBytes(const QByteArray& bytes);

  /// The value of the first line named `name`; empty when there is none.
  QString Value(QStringView name) const;

 private:
  QVector<std::pair<QString, QString>> m_entries;
};

}  // namespace app
