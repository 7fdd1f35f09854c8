#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

/// The whole content of a file, or a marker that cannot be mistaken for content.
inline QByteArray FileBytes(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return "<unreadable>";
  return file.readAll();
}

/// Writes a file byte for byte, bypassing the code under test.
inline bool PutFileBytes(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}
