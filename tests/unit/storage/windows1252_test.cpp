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
  EXPECT_EQ(EncodeWindows1252(DecodeWindows1252(all)), all);
}

}  // namespace
}  // namespace storage
