/*
 * Tests DecodeEntities. It decodes &amp;, &lt;, &gt;, &quot; and numeric references once, and
 * fails on any other "&", filling the error with the reference's first two characters and its
 * UTF-16 position. Numeric references take decimal digits, or hex after x, X, $, 0x or 0X. They
 * accept leading spaces and a sign, though -1 fails, and may end at the end of input without ";".
 */
#include "bridge/invoke/entity_decoders.h"

#include <gtest/gtest.h>

#include <optional>

#include "qstring_printer.h"

namespace bridge {
namespace {

using namespace Qt::Literals::StringLiterals;

struct DecodeCase {
  QString input;
  std::optional<QString> output;  // nullopt: decoding fails with `error`
  QString error;
};

std::optional<QString> Fails() { return std::nullopt; }

// For example, "ab&#;" fails with "(&#) at position 2", and in "tail&" only "&" is left to show.
QString Error(const char* reference, int position) {
  return u"Invalid HTML encoded character (%1) at position %2"_s.arg(QString::fromUtf8(reference))
      .arg(position);
}

// "&# +$44;" combines the prefixes: spaces, a sign and "$" read hex 44, which is "D". The last row
// fails at 3 because the emoji takes two UTF-16 units.
TEST(DecodeEntities, Table) {
  const DecodeCase cases[] = {
      {u""_s, u""_s, {}},
      {u"plain <text> \" stays"_s, u"plain <text> \" stays"_s, {}},
      {u"&amp;&lt;&gt;&quot;"_s, u"&<>\""_s, {}},
      {u"&lt;data fileName=&quot;a&amp;b&quot;/&gt;"_s, u"<data fileName=\"a&b\"/>"_s, {}},
      {u"&amp;lt;"_s, u"&lt;"_s, {}},  // decoded once, not again
      {u"&#65;&#x41;&#X41;&#$41;&#0x41;&#0X41;"_s, u"AAAAAA"_s, {}},
      {u"&#x4a;&#x4A;"_s, u"JJ"_s, {}},
      {u"&#  66;&#+67;&# +$44;&#-0;"_s, u"BCD"_s + QChar(0), {}},
      {u"&#x1F600;&#1114111;"_s, u"\U0001F600\U0010FFFF"_s, {}},
      {u"&#xD800;"_s, QString(QChar(0xD800)), {}},  // a lone surrogate is still a code unit
      {u"a&#66"_s, u"aB"_s, {}},                    // runs to the end of the input
      {u"&#66;;"_s, u"B;"_s, {}},
      {u"&#x;"_s, Fails(), Error("&#", 0)},
      {u"ab&#;"_s, Fails(), Error("&#", 2)},
      {u"&#"_s, Fails(), Error("&#", 0)},
      {u"&amp;&#0x;"_s, Fails(), Error("&#", 5)},
      {u"&#$;"_s, Fails(), Error("&#", 0)},
      {u"&#+;"_s, Fails(), Error("&#", 0)},
      {u"&#12a;"_s, Fails(), Error("&#", 0)},
      {u"&#65 ;"_s, Fails(), Error("&#", 0)},
      {u"&#x41 tail"_s, Fails(), Error("&#", 0)},
      {u"&#-1;"_s, Fails(), Error("&#", 0)},
      {u"&#x110000;"_s, Fails(), Error("&#", 0)},
      {u"&#99999999999999999999;"_s, Fails(), Error("&#", 0)},
      {u"&apos;"_s, Fails(), Error("&a", 0)},
      {u"&am;"_s, Fails(), Error("&a", 0)},
      {u"x&lt"_s, Fails(), Error("&l", 1)},
      {u"&g;"_s, Fails(), Error("&g", 0)},
      {u"&quo;"_s, Fails(), Error("&q", 0)},
      {u"&LT;"_s, Fails(), Error("&L", 0)},
      {u"&nbsp;"_s, Fails(), Error("&n", 0)},
      {u"a & b"_s, Fails(), Error("& ", 2)},
      {u"&&amp;"_s, Fails(), Error("&&", 0)},
      {u"tail&"_s, Fails(), Error("&", 4)},
      {u"é\U0001F600&x"_s, Fails(), Error("&x", 3)},  // position counts UTF-16 units
  };
  // The error starts as "untouched", so a success must leave it alone, and a decoded text is never
  // longer than its input.
  for (const DecodeCase& c : cases) {
    SCOPED_TRACE(c.input.toStdString());
    vorn::Error error(u"untouched"_s);
    const std::optional<QString> output = DecodeEntities(c.input, &error);
    EXPECT_EQ(output, c.output);
    EXPECT_EQ(error.message(), c.output ? u"untouched"_s : c.error);
    if (output) {
      EXPECT_LE(output->size(), c.input.size());
    }
  }
}

TEST(DecodeEntities, ErrorOutParameterIsOptional) {
  EXPECT_EQ(DecodeEntities(u"&bad;"_s), std::nullopt);
}

}  // namespace
}  // namespace bridge
