#include "flashhost/flash_version.h"

#include <QStringList>

namespace flashhost {

namespace {

// Digits only: no sign, no blanks, nothing a looser number parser would let through.
std::optional<quint32> ParsePart(QStringView part) {
  if (part.isEmpty() || part.size() > 5) return std::nullopt;
  quint32 value = 0;
  for (QChar c : part) {
    if (c < u'0' || c > u'9') return std::nullopt;
    value = value * 10 + (c.unicode() - u'0');
  }
  if (value > 0xFFFF) return std::nullopt;
  return value;
}

}  // namespace

std::optional<FileVersion> ParseFileVersion(const QString& text) {
  const QList<QStringView> parts = QStringView(text).split(u'.');
  if (parts.size() != 4) return std::nullopt;
  quint32 values[4];
  for (int i = 0; i < 4; ++i) {
    const std::optional<quint32> part = ParsePart(parts[i]);
    if (!part) return std::nullopt;
    values[i] = *part;
  }
  return FileVersion{values[0] << 16 | values[1], values[2] << 16 | values[3]};
}

}  // namespace flashhost
