#pragma once

#include <QByteArray>
#include <QString>

namespace storage {

// Save files use one fixed code page on every platform, so a save folder copied between the
// Windows build and this one reads the same.

/// Encodes `text`; each character the code page lacks (a surrogate pair counts as one) is '?'.
QByteArray EncodeWindows1252(const QString& text);

/// Decodes `bytes`; the five bytes the code page leaves undefined map to the same code points.
QString DecodeWindows1252(const QByteArray& bytes);

}  // namespace storage
