#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

// What tests compare against: the host's requests as it builds them, and files byte for byte.
namespace test {

/// A call from the host into the movie, as the host builds it: one string argument, unescaped.
inline QString Request(const QString& name, const QString& argument) {
  return "<invoke name=\"" + name + "\"><arguments><string>" + argument +
         "</string></arguments></invoke>";
}

/// A file's bytes, or "<missing>".
inline QByteArray ReadBytes(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

}  // namespace test
