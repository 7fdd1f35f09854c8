#include "storage/windows1252.h"

#include <gtest/gtest.h>

#include "qstring_printer.h"

namespace storage {
namespace {

using namespace Qt::Literals::StringLiterals;

// Bytes 0x80-0x9F as the code page shows them, the undefined five as their own C1 code points.
const QString kHighControls = u"€\u0081‚ƒ„…†‡ˆ‰Š‹Œ\u008DŽ\u008F\u0090‘’“”•–—˜™š›œ\u009DžŸ"_s;

QByteArray BytesFrom(int first, int last) {
  QByteArray bytes;
  for (int b = first; b <= last; ++b) bytes.append(static_cast<char>(b));
  return bytes;
}

TEST(Windows1252, EncodeTable) {
  const struct {
    QString text;
    QByteArray bytes;
  } cases[] = {
      {u""_s, ""},
      {u"plain <data/> \r\n"_s, "plain <data/> \r\n"},
      {QString(QChar(0)) + u"x"_s, QByteArray("\0x", 2)},
      {u"é ÿ ©"_s, "\xE9 \xFF \xA9"},
      {u"€"_s, "\x80"},
      {kHighControls, BytesFrom(0x80, 0x9F)},
      {u"\u0080\u009F"_s, "??"},  // C1 code points the page puts other characters on
      {u"Ā中ł"_s, "???"},
      {u"a😀b"_s, "a?b"},  // a surrogate pair is one character
      {QString(QChar(0xD83D)) + u"a"_s + QChar(0xDE00), "?a?"},  // lone halves
      {QString(QChar(0xD83D)) + QChar(0xE9), "?\xE9"},           // a half before a character
      {u"x"_s + QChar(0xD83D), "x?"},                            // a half at the very end
      // Characters beyond ASCII side by side, refused and not, each asked for again.
      {u"€€中€😀😀é\u0081Āx中"_s, "\x80\x80?\x80??\xE9\x81?x?"},
      // Long ASCII runs, copied in blocks, broken at uneven places.
      {QString(37, u'a') + u"é"_s + QString(16, u'b') + u"中"_s + QString(5, u'c'),
       QByteArray(37, 'a') + "\xE9" + QByteArray(16, 'b') + "?" + QByteArray(5, 'c')},
      {QString(20, u'a') + u"\uFFFD😀\u8000\u0100"_s + QString(20, u'b'),  // none of them ASCII
       QByteArray(20, 'a') + "????" + QByteArray(20, 'b')},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(EncodeWindows1252(c.text), c.bytes) << c.text;
  }
}

TEST(Windows1252, DecodeMapsEveryByte) {
  EXPECT_EQ(DecodeWindows1252(BytesFrom(0x00, 0x7F)), QString::fromLatin1(BytesFrom(0x00, 0x7F)));
  EXPECT_EQ(DecodeWindows1252(BytesFrom(0x80, 0x9F)), kHighControls);
  EXPECT_EQ(DecodeWindows1252(BytesFrom(0xA0, 0xFF)), QString::fromLatin1(BytesFrom(0xA0, 0xFF)));
}

TEST(Windows1252, AllBytesSurviveARoundTrip) {
  const QByteArray all = BytesFrom(0x00, 0xFF);
  EXPECT_EQ(EncodeWindows1252(DecodeWindows1252(all).value()), all);
  // Undefined bytes next to defined ones, and each more than once.
  const QByteArray mixed = "\x81\x81\xE9\x9D\x80\x8D\x8F\x90x\x90";
  const std::optional<QString> decoded = DecodeWindows1252(mixed);
  EXPECT_EQ(decoded, u"\u0081\u0081é\u009D€\u008D\u008F\u0090x\u0090"_s);
  EXPECT_EQ(EncodeWindows1252(decoded.value()), mixed);
}

}  // namespace
}  // namespace storage
