#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>

#include "common/error.h"

namespace storage {

/// Splits at CR LF, CR or LF; a line end at the very end adds no empty line ("" gives none).
QStringList SplitLines(const QString& text);

/// The lines, each followed by CR LF, the last one included.
QString LinesText(const QStringList& lines);

/// The bytes of a text file holding `text`: EncodeWindows1252(LinesText(SplitLines(text))), without
/// the list of lines. Every CR LF, CR or LF becomes CR LF, and text not ending in a line end gets
/// one. nullopt when the C library has no Windows-1252 converter.
std::optional<QByteArray> TextFileBytes(const QString& text);

/// Reads a text file: UTF-8 or UTF-16 when it starts with a byte-order mark, otherwise
/// Windows-1252; split as SplitLines does. nullopt and *error when it cannot be read.
std::optional<QStringList> ReadTextLines(const QString& path, vorn::Error* error = nullptr);

/// Replaces the file whole with the lines in Windows-1252, each ended by CR LF, no byte-order
/// mark, as os::FolderHandle::ReplaceFile does. The folder must exist. On failure returns false and
/// sets *error; the old file stays.
bool WriteTextLines(const QString& path, const QStringList& lines, vorn::Error* error = nullptr);

}  // namespace storage
