#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

namespace storage {

// Save files use one fixed code page on every platform, so a save folder copied between the
// Windows build and this one reads the same. The conversion is the C library's iconv; only
// ASCII, which every code page shares, is copied without it.

/// What EncodeWindows1252 does with line ends.
enum class LineEnds {
  kKept,  ///< written as they are in the text
  kCrLf,  ///< every CR LF, CR or LF becomes CR LF, and text not ending in a line end gets one
};

/// Encodes `text`; each character the code page lacks (a surrogate pair counts as one) is '?'.
/// nullopt when the C library has no Windows-1252 converter.
std::optional<QByteArray> EncodeWindows1252(const QString& text,
                                            LineEnds lineEnds = LineEnds::kKept);

/// Decodes `bytes`; the five bytes the code page leaves undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D)
/// become the C1 code points of the same value, as Windows reads them, and encode back to
/// themselves. nullopt when the C library has no Windows-1252 converter.
std::optional<QString> DecodeWindows1252(const QByteArray& bytes);

}  // namespace storage
