/*
 * Tests the XML form of external-interface calls. EncodeValue and EncodeInvoke write values and
 * calls, and ParseValue and ParseInvoke read them, filling InvokeParseError with a description and
 * a character offset on failure. Encoding escapes all text, while parsing also accepts the
 * unescaped string text the host inserts. Round-trip tests require that whatever is encoded parses
 * back equal, and both directions stop at 256 nested arrays.
 */
#include "bridge/invoke/invoke_xml.h"

#include <gtest/gtest.h>

#include <limits>

#include "invoke_printer.h"
#include "qstring_printer.h"

namespace bridge {
namespace {

using Array = InvokeValue::Array;
using Object = InvokeValue::Object;

// NaN and the infinities serve both as values to encode and as parsed results.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInfinity = std::numeric_limits<double>::infinity();

// Failure labels show the value in its encoded form.
std::string Show(const InvokeValue& value) { return EncodeValue(value).toStdString(); }

struct EncodeCase {
  InvokeValue value;
  QString xml;
};

// 1e20 and 1.2345678901234568e20 are written in full digits, and the exponent form starts at 1e21.
// Small values stay plain down to 0.0000012345, but 1.5e-7 takes an exponent, and -0.0 prints as
// 0. Strings escape five characters and "\r" as "&#13;" but keep "\n" and "\t".
TEST(InvokeXmlEncode, WritesEachValueKind) {
  const EncodeCase cases[] = {
      {nullptr, "<null/>"},
      {true, "<true/>"},
      {false, "<false/>"},
      {InvokeValue(), "<undefined/>"},
      {"", "<string></string>"},
      {"s<&>\"'", "<string>s&lt;&amp;&gt;&quot;&apos;</string>"},
      {"a\r\nb\rc\nd\te", "<string>a&#13;\nb&#13;c\nd\te</string>"},
      {QString::fromUtf8("é 😀"), QString::fromUtf8("<string>é 😀</string>")},
      // String(number) layout.
      {27.5, "<number>27.5</number>"},
      {-12, "<number>-12</number>"},
      {-0.0, "<number>0</number>"},
      {4294967295.0, "<number>4294967295</number>"},
      {0.1, "<number>0.1</number>"},
      {1.0 / 3, "<number>0.3333333333333333</number>"},
      {1e20, "<number>100000000000000000000</number>"},
      {1.2345678901234568e20, "<number>123456789012345680000</number>"},
      {1e21, "<number>1e+21</number>"},
      {-1.5e300, "<number>-1.5e+300</number>"},
      {0.000001, "<number>0.000001</number>"},
      {0.0000012345, "<number>0.0000012345</number>"},
      {1.5e-7, "<number>1.5e-7</number>"},
      {-1e-7, "<number>-1e-7</number>"},
      {5e-324, "<number>5e-324</number>"},
      {kNaN, "<number>NaN</number>"},
      {kInfinity, "<number>Infinity</number>"},
      {-kInfinity, "<number>-Infinity</number>"},
      // Containers.
      {Array{27.5, "Hello there!"},
       "<array><property id=\"0\"><number>27.5</number></property>"
       "<property id=\"1\"><string>Hello there!</string></property></array>"},
      {Object{{"name", "John Doe"}, {"age", "33"}},
       "<object><property id=\"name\"><string>John Doe</string></property>"
       "<property id=\"age\"><string>33</string></property></object>"},
      {Object{{"a<\"b'&\r", Array{}}, {"z", Object{}}},
       "<object><property id=\"a&lt;&quot;b&apos;&amp;&#13;\"><array></array></property>"
       "<property id=\"z\"><object></object></property></object>"},
  };
  // Each encoded text must match exactly, so attribute quoting and element order are fixed.
  for (const EncodeCase& c : cases) {
    EXPECT_EQ(EncodeValue(c.value), c.xml) << Show(c.value);
  }
}

// EncodeInvoke adds returntype="xml", escapes the name as attribute text and writes each argument
// in order. Array items become properties whose ids are their indexes.
TEST(InvokeXmlEncode, InvokeWrapsArgumentsAndEscapesTheName) {
  const Array arguments{
      "a&b", 1.5, 42, true, nullptr, InvokeValue(), Array{1, Array{2, nullptr}}, Object{{"k", "v"}},
      kNaN};
  EXPECT_EQ(EncodeInvoke({"probe", arguments}),
            "<invoke name=\"probe\" returntype=\"xml\"><arguments>"
            "<string>a&amp;b</string><number>1.5</number><number>42</number><true/><null/>"
            "<undefined/><array><property id=\"0\"><number>1</number></property>"
            "<property id=\"1\"><array><property id=\"0\"><number>2</number></property>"
            "<property id=\"1\"><null/></property></array></property></array>"
            "<object><property id=\"k\"><string>v</string></property></object>"
            "<number>NaN</number></arguments></invoke>");
  // No arguments still give an empty arguments element.
  EXPECT_EQ(EncodeInvoke({"weird name !<>&\"", {}}),
            "<invoke name=\"weird name !&lt;&gt;&amp;&quot;\" returntype=\"xml\">"
            "<arguments></arguments></invoke>");
}

// One accepted request, with the name and arguments it must yield.
struct ParseCase {
  QString request;
  QString name;
  Array arguments;
};

// String text is taken raw up to its matching close, so nested string elements stay inside it.
// Known references are decoded, while "&nbsp;", "&#xZZ;", "&#0;", "&#xD800;" and "&amp" without
// ";" stay as text. Number text that does not parse ("abc", "inf", empty) gives NaN, 1e400 becomes
// Infinity, and a date yields its number.
TEST(InvokeXmlParse, AcceptsWhatTheHostSends) {
  const ParseCase cases[] = {
      // The host inserts argument text unescaped.
      {"<invoke name=\"setOptions\"><arguments><string><data></data>\r\n</string></arguments>"
       "</invoke>",
       "setOptions",
       {"<data></data>\r\n"}},
      {"<invoke name=\"setAppPath\"><arguments><string>file:///home/a&b/</string></arguments>"
       "</invoke>",
       "setAppPath",
       {"file:///home/a&b/"}},
      {"<invoke name=\"f\"><arguments><string><a><string>x</string><string/></a></string>"
       "</arguments></invoke>",
       "f",
       {"<a><string>x</string><string/></a>"}},
      // A string tag that is never closed opens nothing: its text runs to the next close.
      {"<invoke name=\"f\"><arguments><string><string <b>x</b></string><string><string "
       "</string></arguments></invoke>",
       "f",
       {"<string <b>x</b>", "<string "}},
      {"<invoke name=\"f\"><arguments><string>&amp;&lt;&gt;&quot;&apos;&#13;&#65;&#x1F600;"
       "</string><string>&nbsp; & &#xZZ; &#0; &#xD800; &amp</string><string/></arguments>"
       "</invoke>",
       "f",
       {QString::fromUtf8("&<>\"'\rA😀"), "&nbsp; & &#xZZ; &#0; &#xD800; &amp", ""}},
      // Attributes, a missing or empty argument list, and layout whitespace.
      {"<invoke returntype='xml' name='a &quot;b&quot; &amp; c'/>", "a \"b\" & c", {}},
      {"<invoke name=\"f\"></invoke>", "f", {}},
      {"<invoke name=\"f\"><arguments/></invoke>", "f", {}},
      {"\n <invoke name=\"f\" returntype=\"xml\">\n  <arguments>\n    <number> 7 </number>\n"
       "    <true />\n  </arguments >\n</invoke >\n",
       "f",
       {7, true}},
      // Numbers and dates.
      {"<invoke name=\"f\"><arguments><number>-12</number><number>27.5</number>"
       "<number>1e+21</number><number>NaN</number><number>Infinity</number>"
       "<number>-Infinity</number><number>abc</number><number>inf</number><number>1e400"
       "</number><number></number><date>1700000000000</date></arguments></invoke>",
       "f",
       {-12, 27.5, 1e21, kNaN, kInfinity, -kInfinity, kNaN, kNaN, kInfinity, kNaN,
        1700000000000.0}},
      // Containers keep document order; object keys are not sorted.
      {"<invoke name=\"f\"><arguments><array><property id=\"0\"><string>x</string></property>"
       "<property id=\"1\"/></array><object><property id=\"z\"><null/></property>"
       "<property id=\"a\"><object/></property></object><array/><undefined/></arguments>"
       "</invoke>",
       "f",
       {Array{"x", InvokeValue()}, Object{{"z", nullptr}, {"a", Object{}}}, Array{},
        InvokeValue()}},
  };
  for (const ParseCase& c : cases) {
    InvokeParseError error;
    const std::optional<InvokeCall> call = ParseInvoke(c.request, &error);
    // A failed parse prints its description and offset beside the request.
    ASSERT_TRUE(call) << c.request.toStdString() << ": " << error.description.toStdString()
                      << " at " << error.offset;
    EXPECT_EQ(call->name, c.name) << c.request.toStdString();
    EXPECT_EQ(call->arguments, c.arguments) << c.request.toStdString();
  }
}

// The host inserts the options file's text unescaped, and a file that something else corrupted
// may hold any number of tags that never close, or "&" that start no reference. They are text
// like the rest, and the call is read.
TEST(InvokeXmlParse, AStringOfUnclosedTagsOrAmpersandsIsRead) {
  // Each text repeats its piece 150000 times and must still be read. The final "&lt;" after 150000
  // bare "&" is still decoded.
  const struct {
    QString text;
    QString argument;
  } cases[] = {
      {QString("<string ").repeated(150000), QString("<string ").repeated(150000)},
      {QString("&").repeated(150000) + "&lt;", QString("&").repeated(150000) + "<"},
      {QString("&#").repeated(150000), QString("&#").repeated(150000)},
  };
  for (const auto& c : cases) {
    InvokeParseError error;
    const std::optional<InvokeCall> call =
        ParseInvoke("<invoke name=\"setOptions\"><arguments><string>" + c.text +
                        "</string></arguments></invoke>",
                    &error);
    ASSERT_TRUE(call) << c.text.left(20).toStdString() << ": " << error.description.toStdString()
                      << " at " << error.offset;
    EXPECT_EQ(call->arguments, Array{c.argument}) << c.text.left(20).toStdString();
  }
}

// Strings with escapable characters and line breaks, extreme numbers, every simple kind and nested
// containers must come back equal. The last object keeps both "z" entries and the empty key in
// order.
TEST(InvokeXmlRoundTrip, EncodedCallsParseBackUnchanged) {
  const Array argumentLists[] = {
      {},
      {"", "plain", "<&>\"' \r\n \r \n \t", "</string>", "a & b &amp; &#13;",
       QString::fromUtf8("é ü 中文 😀")},
      {0, 1.5, -12, 4294967295.0, 0.1, 1e21, -1.5e-7, 5e-324, std::numeric_limits<double>::max(),
       kNaN, kInfinity, -kInfinity, -0.0},
      {true, false, nullptr, InvokeValue()},
      {Array{}, Object{}, Array{1, Array{"x", Object{{"k", InvokeValue()}}}, kNaN},
       Object{{"z", 1}, {"a", Array{true}}, {"<&>\"' \r\n", "v"}, {"", "empty"}, {"z", 2}}},
  };
  for (const Array& arguments : argumentLists) {
    // The name mixes escapable characters, line breaks and a non-ASCII letter, testing attribute
    // escaping both ways.
    const QString name = QString::fromUtf8("name <&>\"' \r\n ü");
    const QString xml = EncodeInvoke({name, arguments});
    InvokeParseError error;
    const std::optional<InvokeCall> call = ParseInvoke(xml, &error);
    ASSERT_TRUE(call) << xml.toStdString() << ": " << error.description.toStdString();
    EXPECT_EQ(call->name, name);
    EXPECT_EQ(call->arguments, arguments) << xml.toStdString();
    for (const InvokeValue& argument : arguments) {
      // Each argument alone must also survive EncodeValue followed by ParseValue.
      EXPECT_EQ(ParseValue(EncodeValue(argument)), argument) << Show(argument);
    }
  }
}

// offset is the character position the error is expected at.
struct MalformedCase {
  QString request;
  int offset;
};

TEST(InvokeXmlParse, RejectsMalformedRequestsWithTheirOffset) {
  const MalformedCase cases[] = {
      {"", 0},
      {"   ", 3},
      {"  <invok name=\"a\"/>", 2},
      {"<invokeX name=\"a\"/>", 0},
      {"<?xml version=\"1.0\"?><invoke name=\"a\"/>", 0},
      {"<invoke returntype=\"xml\"></invoke>", 0},
      {"<invoke name=\"a", 13},
      {"<invoke name=a/>", 13},
      {"<invoke name=\"a\" broken>", 17},
      {"<invoke name=\"a\"", 0},
      {"<invoke name=\"a\">", 17},
      {"<invoke name=\"a\"><arguments>", 28},
      {"<invoke name=\"a\"><arguments><string>x</arguments></invoke>", 28},
      {"<invoke name=\"a\"><arguments><number>1", 28},
      {"<invoke name=\"a\"><arguments><number>1</string></arguments></invoke>", 37},
      {"<invoke name=\"a\"><arguments><foo/></arguments></invoke>", 28},
      {"<invoke name=\"a\"><arguments>text</arguments></invoke>", 28},
      {"<invoke name=\"a\"><arguments><null></arguments></invoke>", 34},
      {"<invoke name=\"a\"><arguments><array><string/></array></arguments></invoke>", 35},
      {"<invoke name=\"a\"><arguments><object><property><null/></property></object>"
       "</arguments></invoke>",
       36},
      {"<invoke name=\"a\"><arguments><array><property id=\"0\"><true/><true/></property>"
       "</array></arguments></invoke>",
       59},
      {"<invoke name=\"a\"><other/></invoke>", 17},
      {"<invoke name=\"a\"></invoke> x", 27},
      {"<invoke name=\"a\"/><invoke name=\"b\"/>", 18},
  };
  for (const MalformedCase& c : cases) {
    InvokeParseError error;
    EXPECT_FALSE(ParseInvoke(c.request, &error)) << c.request.toStdString();
    EXPECT_FALSE(error.description.isEmpty()) << c.request.toStdString();
    EXPECT_EQ(error.offset, c.offset)
        << c.request.toStdString() << ": " << error.description.toStdString();
  }
  // ParseValue also takes a single value only, and the second "<null/>" starts at 7.
  InvokeParseError error;
  EXPECT_FALSE(ParseValue("<null/><null/>", &error));
  EXPECT_EQ(error.offset, 7);
  EXPECT_TRUE(ParseInvoke("<invoke name=\"a\"/>"));  // no error out-parameter is fine
}

// Nesting stops at 256 arrays. The offset is the start of the 257th level, 28 + 256 × 24 = 6172
// characters.
TEST(InvokeXmlParse, DeepNestingFailsInsteadOfExhaustingTheStack) {
  const QString prefix = "<invoke name=\"a\"><arguments>";
  const QString level = "<array><property id=\"0\">";
  QString request = prefix;
  for (int i = 0; i < 100000; ++i) request += level;
  InvokeParseError error;
  EXPECT_FALSE(ParseInvoke(request, &error));
  EXPECT_EQ(error.offset, prefix.size() + 256 * level.size()) << error.description.toStdString();

  // The encoder stops at the same depth, so whatever it writes can be read back.
  InvokeValue deep = 1;
  // Wrapping 300 times still gives XML with only 256 array elements, and ParseValue accepts it.
  for (int i = 0; i < 300; ++i) deep = Array{deep};
  const QString xml = EncodeValue(deep);
  EXPECT_EQ(xml.count(QStringLiteral("<array>")), 256);
  EXPECT_TRUE(ParseValue(xml));
}

}  // namespace
}  // namespace bridge
