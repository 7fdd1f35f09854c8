// The movie's requests read into commands: the fast form of "data" cut from its text, and the
// general form's command document read as a strict XML reader reads it, within limits that no
// real command comes near.
#include "bridge/movie_command.h"

#include <gtest/gtest.h>

#include <ostream>

#include "qstring_printer.h"

namespace bridge {

void PrintTo(CommandRead::Status status, std::ostream* out) {
  static const char* const kNames[] = {"Ok", "Malformed", "TooLong", "TooDeep",
                                       "TooManyAttributes"};
  *out << kNames[static_cast<int>(status)];
}

void PrintTo(MovieCommand::Kind kind, std::ostream* out) {
  static const char* const kNames[] = {"Data",      "Delete",     "BeforeLoad", "StopPlay",
                                       "PlaySound", "Music",      "Exit",       "SetSurveyUrl",
                                       "Speech",    "FullScreen", "Unknown"};
  *out << kNames[static_cast<int>(kind)];
}

namespace {

// A general-form request whose argument is `document`, escaped as the movie escapes it.
QString Request(const QString& document) {
  QString escaped = document;
  escaped.replace('&', "&amp;").replace('<', "&lt;").replace('>', "&gt;").replace('"', "&quot;");
  return "<invoke name=\"command\" returntype=\"xml\"><arguments><string>" + escaped +
         "</string></arguments></invoke>";
}

using Kind = MovieCommand::Kind;
using Status = CommandRead::Status;

const QString kHead = "<invoke name=\"command\" returntype=\"xml\"><arguments><string>";
const QString kTail = "</string></arguments></invoke>";

// The fast form is cut, not read: its argument stays escaped, and no limit applies, since a save
// must never be refused.
TEST(MovieCommand, TheFastFormIsCutBetweenItsHeadsDocumentAndItsTail) {
  const QString large = QString("x").repeated(kCommandLimits.requestChars);
  const struct {
    QString request;
    QString fileName;
    QString text;
  } cases[] = {
      {kHead + "&lt;data fileName=&quot;slot1&quot;&gt;a&lt;/data&gt;" + kTail, "slot1",
       "&lt;data fileName=&quot;slot1&quot;&gt;a&lt;/data&gt;"},
      // The name runs to the next "&" or the argument's end, and is empty without the marker.
      {kHead + "&lt;data fileName=&quot;R&amp;D&quot;/&gt;" + kTail, "R",
       "&lt;data fileName=&quot;R&amp;D&quot;/&gt;"},
      {kHead + "&lt;data name=&quot;x&quot;/&gt;" + kTail, "", "&lt;data name=&quot;x&quot;/&gt;"},
      {kHead + "&lt;data fileName=&quot;open" + kTail, "open", "&lt;data fileName=&quot;open"},
      // Any root that begins with "data" takes this form.
      {kHead + "&lt;database fileName=&quot;d&quot;/&gt;" + kTail, "d",
       "&lt;database fileName=&quot;d&quot;/&gt;"},
      // The tail is cut whatever it is, and a request shorter than head and tail leaves nothing.
      {kHead + "&lt;data fileName=&quot;t&quot;/&gt;" + kTail + "XYZ", "t",
       "&lt;data fileName=&quot;t&quot;/&gt;</s"},
      {kHead + "&lt;data", "", ""},
      {kHead + "&lt;data fileName=&quot;big&quot;&gt;" + large + kTail, "big",
       "&lt;data fileName=&quot;big&quot;&gt;" + large},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.request.left(200).toStdString());
    const CommandRead read = ReadMovieCommand(c.request);
    ASSERT_EQ(read.status, Status::Ok);
    EXPECT_EQ(read.command.kind, Kind::Data);
    EXPECT_EQ(read.command.fileName, c.fileName);
    EXPECT_EQ(read.command.text, c.text);
  }
}

TEST(MovieCommand, TheGeneralFormNamesTheCommandByItsDocumentsFirstNode) {
  const struct {
    QString document;
    Kind kind;
  } cases[] = {
      {"<delete fileName=\"f\"/>", Kind::Delete},
      {"<beforeLoad/>", Kind::BeforeLoad},
      {"<stopPlay/>", Kind::StopPlay},
      {"<playSound fileName=\"a.mp3\"/>", Kind::PlaySound},
      {"<music level=\"5\"/>", Kind::Music},
      {"<exit/>", Kind::Exit},
      {"<setSurveyURL param=\"p\"/>", Kind::SetSurveyUrl},
      {"<speech param=\"p\"/>", Kind::Speech},
      {"<fullscreen param=\"true\"/>", Kind::FullScreen},
      // Names as the movie spells them, and nothing else.
      {"<Exit/>", Kind::Unknown},
      {"<SPEECH param=\"p\"/>", Kind::Unknown},
      {"<fullScreen/>", Kind::Unknown},
      {"<unknown/>", Kind::Unknown},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.document.toStdString());
    const CommandRead read = ReadMovieCommand(Request(c.document));
    ASSERT_EQ(read.status, Status::Ok);
    EXPECT_EQ(read.command.kind, c.kind);
    EXPECT_TRUE(read.command.text.isEmpty());
  }
  EXPECT_EQ(ReadMovieCommand(Request("<delete fileName=\"../x\"/>")).command.fileName, "../x");
  // Only the fast form saves: a "data" in the general form names no file.
  const QString generalData[] = {
      "<invoke name=\"save\" returntype=\"xml\"><arguments><string>&lt;data fileName=&quot;x&quot;"
      "/&gt;</string></arguments></invoke>",
      kHead + "&#60;data fileName=&quot;x&quot;/&gt;" + kTail,
  };
  for (const QString& request : generalData) {
    const CommandRead read = ReadMovieCommand(request);
    EXPECT_EQ(read.status, Status::Ok);
    EXPECT_EQ(read.command.kind, Kind::Unknown);
  }
}

TEST(MovieCommand, TheFirstNodeAndTheRootsParamAreReadAsADomReadsThem) {
  const struct {
    QString request;
    Kind kind;
    QString param;
  } cases[] = {
      {Request("<speech param=\"hi\"/>"), Kind::Speech, "hi"},
      {Request("<speech param='&amp;&lt;&gt;&quot;&apos;&#65;&#x1F600;&#0000066;'/>"), Kind::Speech,
       QString::fromUtf8("&<>\"'A😀B")},
      // Attribute values are normalised, except for what a reference writes.
      {Request("<speech param=\"a\r\nb\tc&#10;d\"></speech >"), Kind::Speech, "a b c\nd"},
      {Request("  <speech other='x'><a>text<![CDATA[<&>]]></a><!-- c --></speech>\n"), Kind::Speech,
       ""},
      {Request(QChar(0xFEFF) + QString("<speech param=\"") + QChar(0xFEFF) + "\"/>"), Kind::Speech,
       QString(QChar(0xFEFF))},
      // A lone surrogate reaches the document as the "?" that stands for it in UTF-8.
      {Request(QString("<speech param=\"a") + QChar(0xD800) + "\"/>"), Kind::Speech, "a?"},
      {Request("<p:speech param=\"x\"/>"), Kind::Unknown, "x"},
      {Request("<speech p:param=\"x\"/>"), Kind::Speech, ""},
      // The first node need not be the root element: a processing instruction names the command
      // by its target, a declaration or a comment names none, and only an element has a param.
      {Request("<?xml version=\"1.0\"?><speech param=\"x\"/>"), Kind::Unknown, ""},
      {Request("<!-- c --><speech param=\"x\"/>"), Kind::Unknown, ""},
      {Request("<?exit?><speech param=\"x\"/>"), Kind::Exit, ""},
      // Around the document: its text is the first child of the first child of the root's first
      // child, whatever the elements' names, and a CDATA section counts as text.
      {"<invoke><a><b>&lt;speech param='s'/&gt;<!-- c --></b></a></invoke>", Kind::Speech, "s"},
      {"<invoke name=\"command\"><arguments><string><![CDATA[<speech param=\"c\"/>]]></string>"
       "</arguments></invoke>",
       Kind::Speech, "c"},
      {"<invoke name=\"command\"><arguments><string>&#60;speech param='&#38;amp;'/&#62;</string>"
       "</arguments></invoke>",
       Kind::Speech, "&"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.request.toStdString());
    const CommandRead read = ReadMovieCommand(c.request);
    ASSERT_EQ(read.status, Status::Ok);
    EXPECT_EQ(read.command.kind, c.kind);
    EXPECT_EQ(read.command.param, c.param);
  }
}

// What XML refuses and pugixml alone would let through, beside the plainly broken.
TEST(MovieCommand, RefusesWhatIsNotWellFormed) {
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
    const CommandRead read = ReadMovieCommand(request);
    EXPECT_EQ(read.status, Status::Malformed) << request.toStdString();
    EXPECT_EQ(read.command.kind, Kind::Unknown);
    EXPECT_TRUE(read.command.param.isEmpty());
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

TEST(MovieCommand, LimitsOfLengthDepthAndAttributes) {
  const int depth = kCommandLimits.depth;
  const int attributes = kCommandLimits.attributes;
  const QString longest =
      Request("<speech param=\"x\"/>").leftJustified(kCommandLimits.requestChars, ' ');
  const struct {
    const char* name;
    QString request;
    Status status;
  } cases[] = {
      {"as deep as allowed", Request(Nested(depth)), Status::Ok},
      {"one level deeper", Request(Nested(depth + 1)), Status::TooDeep},
      {"40,000 levels", Request(Nested(40000)), Status::TooDeep},
      {"a request nested too deeply around its document",
       "<invoke><a><b>&lt;speech/&gt;</b>" + QString("<c>").repeated(depth) +
           QString("</c>").repeated(depth) + "</a></invoke>",
       Status::TooDeep},
      {"as many attributes as allowed", Request(WithAttributes(attributes)), Status::Ok},
      {"one more", Request(WithAttributes(attributes + 1)), Status::TooManyAttributes},
      {"40,000 attributes", Request(WithAttributes(40000)), Status::TooManyAttributes},
      {"attributes of all elements count",
       Request("<speech param=\"x\">" + QString("<a b='' c=''/>").repeated(attributes / 2) +
               "</speech>"),
       Status::TooManyAttributes},
      {"as long as allowed", longest, Status::Ok},
      {"one character longer", longest + ' ', Status::TooLong},
      {"100,000 levels", Request(Nested(100000)), Status::TooLong},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const CommandRead read = ReadMovieCommand(c.request);
    EXPECT_EQ(read.status, c.status);
    EXPECT_EQ(read.beyondLimits(), c.status != Status::Ok);
    EXPECT_EQ(read.command.kind, c.status == Status::Ok ? Kind::Speech : Kind::Unknown);
  }
}

}  // namespace
}  // namespace bridge
