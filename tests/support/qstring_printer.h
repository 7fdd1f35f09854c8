#pragma once

#include <QString>
#include <ostream>

/// Lets failing expectations show QString values as text rather than bytes.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

/// Lets a QString follow `<<` in a failure message.
inline std::ostream& operator<<(std::ostream& os, const QString& s) {
  return os << s.toStdString();
}
