#pragma once

#include <QByteArray>
#include <QString>

// The two texts the crash writer alternates between, and the bytes each must leave on disk:
// about 64 KB and 100 KB, LF line ends, characters beyond ASCII, different in every line.

/// The text number `which` (0 or 1) as the movie would send it.
inline QString CrashText(int which) {
  const int lines = which == 0 ? 1400 : 2200;
  QString text;
  for (int i = 0; i < lines; ++i) {
    text += QStringLiteral("&lt;slot n=&quot;%1&quot; text=&quot;%2 é€ line&quot;/&gt;\n")
                .arg(i)
                .arg(which == 0 ? QStringLiteral("first") : QStringLiteral("second"));
  }
  return text;
}

/// The file CrashText(which) must become, built without the code under test.
inline QByteArray CrashBytes(int which) {
  QByteArray bytes = CrashText(which).toLatin1();  // é is Latin-1; € is not and is fixed below
  bytes.replace('\n', "\r\n");
  return bytes.replace(QByteArray("\xE9?"), QByteArray("\xE9\x80"));
}
