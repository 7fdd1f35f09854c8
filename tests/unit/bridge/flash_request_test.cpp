// The general form of the movie's requests: the command document inside the request, read as
// a strict XML reader reads it, within limits that no real command comes near.
#include "bridge/flash_request.h"

#include <gtest/gtest.h>

#include <ostream>

#include "qstring_printer.h"

namespace bridge {

void PrintTo(CommandLoad load, std::ostream* out) {
  static const char* const kNames[] = {"Loaded", "Malformed", "TooLong", "TooDeep",
                                       "TooManyAttributes"};
  *out << kNames[static_cast<int>(load)];
}

namespace {

// A general-form request whose argument is `document`, escaped as the movie escapes it.
QString Request(const QString& document) {
  QString escaped = document;
  escaped.replace('&', "&amp;").replace('<', "&lt;").replace('>', "&gt;").replace('"', "&quot;");
  return "<invoke name=\"command\" returntype=\"xml\"><arguments><string>" + escaped +
         "</string></arguments></invoke>";
}

CommandLoad Load(const QString& request, CommandDocument* xmlDoc = nullptr) {
  CommandDocument ignored;
  return LoadCommandDocument(request, xmlDoc ? xmlDoc : &ignored);
}

TEST(CommandDocument, NamesTheFirstNodeAndReadsTheRootsAttributes) {
  const struct {
    QString request;
    QString name;
    QString param;
  } cases[] = {
      {Request("<speech param=\"hi\"/>"), "speech", "hi"},
      {Request("<speech param='&amp;&lt;&gt;&quot;&apos;&#65;&#x1F600;&#0000066;'/>"), "speech",
       QString::fromUtf8("&<>\"'A😀B")},
      // Attribute values are normalised, except for what a reference writes.
      {Request("<speech param=\"a\r\nb\tc&#10;d\"></speech >"), "speech", "a b c\nd"},
      {Request("  <speech other='x'><a>text<![CDATA[<&>]]></a><!-- c --></speech>\n"), "speech",
       ""},
      {Request(QChar(0xFEFF) + QString("<speech param=\"") + QChar(0xFEFF) + "\"/>"), "speech",
       QString(QChar(0xFEFF))},
      // A lone surrogate reaches the document as the "?" that stands for it in UTF-8.
      {Request(QString("<speech param=\"a") + QChar(0xD800) + "\"/>"), "speech", "a?"},
      {Request("<p:speech param=\"x\"/>"), "p:speech", "x"},
      {Request("<speech p:param=\"x\"/>"), "speech", ""},
      // The first node need not be the root element; its name is then that node's.
      {Request("<?xml version=\"1.0\"?><speech param=\"x\"/>"), "xml", ""},
      {Request("<!-- c --><speech param=\"x\"/>"), "#comment", ""},
      {Request("<?exit?><speech param=\"x\"/>"), "exit", ""},
      // Around the document: its text is the first child of the first child of the root's first
      // child, whatever the elements' names, and a CDATA section counts as text.
      {"<invoke><a><b>&lt;speech param='s'/&gt;<!-- c --></b></a></invoke>", "speech", "s"},
      {"<invoke name=\"command\"><arguments><string><![CDATA[<speech param=\"c\"/>]]></string>"
       "</arguments></invoke>",
       "speech", "c"},
      {"<invoke name=\"command\"><arguments><string>&#60;speech param='&#38;amp;'/&#62;</string>"
       "</arguments></invoke>",
       "speech", "&"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.request.toStdString());
    CommandDocument xmlDoc;
    ASSERT_EQ(Load(c.request, &xmlDoc), CommandLoad::Loaded);
    EXPECT_EQ(CommandName(xmlDoc), c.name);
    EXPECT_EQ(CommandAttribute(xmlDoc, "param"), c.param);
  }
}

// What XML refuses and pugixml alone would let through, beside the plainly broken.
TEST(CommandDocument, RefusesWhatIsNotWellFormed) {
  const QString requests[] = {
      Request("<speech param=\"x\">"),
      Request("<speech param=x/>"),
      Request("<a><b></a></b>"),
      Request(""),
      Request("text"),
      Request("<speech param=\"x\"/><speech/>"),
      Request("<speech param=\"x\"/>junk"),
      Request("junk<speech param=\"x\"/>"),
      Request("<speech param=\"&e;\"/>"),
      Request("<speech param=\"a&b\"/>"),
      Request("<speech param=\"&#65\"/>"),
      Request("<speech param=\"&#X41;\"/>"),
      Request("<speech param=\"&#0;\"/>"),
      Request("<speech param=\"&#xD800;\"/>"),
      Request("<speech param=\"&#x110000;\"/>"),
      Request("<speech param=\"a<b\"/>"),
      Request("<speech param=\"a\" param=\"b\"/>"),
      Request("<speech param=\"x\">]]></speech>"),
      Request("<speech param=\"x\"><!-- a -- b --></speech>"),
      Request("<speech param=\"x\"><!-- a ---></speech>"),
      Request(QString("<speech param=\"a") + QChar(0x1) + "\"/>"),
      Request(QString("<speech param=\"a") + QChar(0xFFFF) + "\"/>"),
      Request(" <?xml version=\"1.0\"?><speech param=\"x\"/>"),
      Request("<!-- c --><?xml version=\"1.0\"?><speech param=\"x\"/>"),
      Request("<?xml version=\"1.1\"?><speech param=\"x\"/>"),
      Request("<?xml?><speech param=\"x\"/>"),
      // No document type: its entities would be expanded, and no command has one.
      Request("<!DOCTYPE speech [<!ENTITY e \"hi\">]><speech param=\"&e;\"/>"),
      Request("<!DOCTYPE speech><speech param=\"x\"/>"),
      // The request around the document.
      "<invoke name=\"command\"><arguments><string>   </string></arguments></invoke>",
      "<invoke name=\"command\"><arguments><string><!-- c -->&lt;speech/&gt;</string>"
      "</arguments></invoke>",
      "<invoke name=\"command\"><arguments><string>&lt;speech/&gt;</string></arguments></invoke>x",
      "<invoke name=\"command\" name=\"x\"><arguments><string>&lt;speech/&gt;</string>"
      "</arguments></invoke>",
      "<invoke><a><b>&unknown;</b></a></invoke>",
  };
  for (const QString& request : requests) {
    CommandDocument xmlDoc{"before", {{"param", "kept"}}};
    EXPECT_EQ(Load(request, &xmlDoc), CommandLoad::Malformed) << request.toStdString();
    EXPECT_EQ(CommandName(xmlDoc), "before");
    EXPECT_EQ(CommandAttribute(xmlDoc, "param"), "kept");
  }
}

QString Nested(int depth) {
  return "<speech param=\"x\">" + QString("<a>").repeated(depth - 1) +
         QString("</a>").repeated(depth - 1) + "</speech>";
}

QString WithAttributes(int count) {
  QString document = "<speech param=\"x\"";
  for (int i = 1; i < count; ++i) document += QStringLiteral(" a%1=''").arg(i);
  return document + "/>";
}

TEST(CommandDocument, LimitsOfLengthDepthAndAttributes) {
  const int depth = kCommandLimits.depth;
  const int attributes = kCommandLimits.attributes;
  const QString longest =
      Request("<speech param=\"x\"/>").leftJustified(kCommandLimits.requestChars, ' ');
  const struct {
    const char* name;
    QString request;
    CommandLoad load;
  } cases[] = {
      {"as deep as allowed", Request(Nested(depth)), CommandLoad::Loaded},
      {"one level deeper", Request(Nested(depth + 1)), CommandLoad::TooDeep},
      {"40,000 levels", Request(Nested(40000)), CommandLoad::TooDeep},
      {"a request nested too deeply around its document",
       "<invoke><a><b>&lt;speech/&gt;</b>" + QString("<c>").repeated(depth) +
           QString("</c>").repeated(depth) + "</a></invoke>",
       CommandLoad::TooDeep},
      {"as many attributes as allowed", Request(WithAttributes(attributes)), CommandLoad::Loaded},
      {"one more", Request(WithAttributes(attributes + 1)), CommandLoad::TooManyAttributes},
      {"40,000 attributes", Request(WithAttributes(40000)), CommandLoad::TooManyAttributes},
      {"attributes of all elements count",
       Request("<speech param=\"x\">" + QString("<a b='' c=''/>").repeated(attributes / 2) +
               "</speech>"),
       CommandLoad::TooManyAttributes},
      {"as long as allowed", longest, CommandLoad::Loaded},
      {"one character longer", longest + ' ', CommandLoad::TooLong},
      {"100,000 levels", Request(Nested(100000)), CommandLoad::TooLong},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CommandDocument xmlDoc{"before", {}};
    EXPECT_EQ(Load(c.request, &xmlDoc), c.load);
    EXPECT_EQ(CommandName(xmlDoc), c.load == CommandLoad::Loaded ? "speech" : "before");
  }
}

}  // namespace
}  // namespace bridge
