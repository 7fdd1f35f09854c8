/*
 * Reads and writes the save folder's line-based text files. A read picks the encoding from the
 * byte-order mark, or falls back to Windows-1252, then splits the text with SplitLines. A write
 * joins the lines with LinesText, encodes them and replaces the file through its folder's handle.
 * A missing Windows-1252 converter is an error both ways.
 */
#include "storage/text_file.h"

#include <QByteArrayView>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include "platform/os/folder_handle.h"
#include "storage/windows1252.h"

namespace storage {
namespace {

using namespace Qt::Literals::StringLiterals;

const QString kNoConverter = u"The C library has no Windows-1252 converter"_s;

QString DecodeUnicode(QByteArrayView bytes, QStringConverter::Encoding encoding) {
  // The mark has been cut off already; a second one is content and must stay.
  QStringDecoder decoder(
      encoding, QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom);
  return decoder.decode(bytes);
}

// Each mark is sliced off before decoding; bytes without one are taken as Windows-1252, so UTF-8
// with no mark reads as code page characters.
std::optional<QString> DecodeText(const QByteArray& bytes) {
  if (bytes.startsWith("\xEF\xBB\xBF")) {
    return DecodeUnicode(QByteArrayView(bytes).sliced(3), QStringConverter::Utf8);
  }
  if (bytes.startsWith("\xFF\xFE")) {
    return DecodeUnicode(QByteArrayView(bytes).sliced(2), QStringConverter::Utf16LE);
  }
  if (bytes.startsWith("\xFE\xFF")) {
    return DecodeUnicode(QByteArrayView(bytes).sliced(2), QStringConverter::Utf16BE);
  }
  return DecodeWindows1252(bytes);
}

}  // namespace

QStringList SplitLines(const QString& text) {
  QStringList lines;
  const qsizetype size = text.size();
  qsizetype start = 0;
  for (qsizetype i = 0; i < size; ++i) {
    const QChar c = text[i];
    if (c != u'\r' && c != u'\n') continue;
    lines.append(text.sliced(start, i - start));
    // For "a\r\nb\rc\n": "a" ends at the CR and its LF is skipped, "b" ends at the lone CR, "c" at
    // the LF. start then equals size, so no empty line follows.
    if (c == u'\r' && i + 1 < size && text[i + 1] == u'\n') ++i;
    start = i + 1;
  }
  if (start < size) lines.append(text.sliced(start));
  return lines;
}

QString LinesText(const QStringList& lines) {
  QString text;
  for (const QString& line : lines) text += line + u"\r\n"_s;
  return text;
}

std::optional<QByteArray> TextFileBytes(const QString& text) {
  // The encoder sets the line ends in the same pass: a save can be a megabyte.
  return EncodeWindows1252(text, LineEnds::kCrLf);
}

std::optional<QStringList> ReadTextLines(const QString& path, vorn::Error* error) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    vorn::Error::Set(error, u"Cannot open \"%1\": %2"_s.arg(path, file.errorString()));
    return std::nullopt;
  }
  const QByteArray bytes = file.readAll();
  if (file.error() != QFileDevice::NoError) {
    vorn::Error::Set(error, u"Cannot read \"%1\": %2"_s.arg(path, file.errorString()));
    return std::nullopt;
  }
  const std::optional<QString> text = DecodeText(bytes);
  if (!text) {
    vorn::Error::Set(error, kNoConverter);
    return std::nullopt;
  }
  return SplitLines(*text);
}

bool WriteTextLines(const QString& path, const QStringList& lines, vorn::Error* error) {
  // LinesText has already ended every line with CR LF, so the encoder keeps line ends as they are.
  const std::optional<QByteArray> bytes = EncodeWindows1252(LinesText(lines));
  if (!bytes) {
    vorn::Error::Set(error, kNoConverter);
    return false;
  }
  const QFileInfo target(path);
  // A missing folder makes the open fail; it is not created here.
  const std::optional<os::FolderHandle> folder = os::FolderHandle::Open(target.path(), error);
  return folder && folder->ReplaceFile(target.fileName(), *bytes, error);
}

}  // namespace storage
