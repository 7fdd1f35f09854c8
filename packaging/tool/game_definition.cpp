/*
 * Reads a game definition's XML into a GameDefinition and fills text templates from it.
 * ReadGameDefinition keeps the first non-empty Genre, Developer, Publisher and GameExecutable it
 * meets, and the last of the other elements. It then rejects the definition if any required value
 * is empty or the executable is not a plain file name. RenderTemplate replaces each @NAME@
 * placeholder with a value from the definition, escaped for XML or for a desktop entry; Summary
 * and Categories derive two of those values.
 */
#include "game_definition.h"

#include <QHash>
#include <QRegularExpression>
#include <QXmlStreamReader>

namespace packaging {
namespace {

using namespace Qt::Literals::StringLiterals;

// Genres as game definitions name them, and the registered desktop categories for them.
const QHash<QString, QString> kCategoryOfGenre = {
    {u"action"_s, u"ActionGame"_s},        {u"adventure"_s, u"AdventureGame"_s},
    {u"arcade"_s, u"ArcadeGame"_s},        {u"board"_s, u"BoardGame"_s},
    {u"blocks"_s, u"BlocksGame"_s},        {u"card"_s, u"CardGame"_s},
    {u"family"_s, u"KidsGame"_s},          {u"kids"_s, u"KidsGame"_s},
    {u"logic"_s, u"LogicGame"_s},          {u"puzzle"_s, u"LogicGame"_s},
    {u"role playing"_s, u"RolePlaying"_s}, {u"shooter"_s, u"Shooter"_s},
    {u"simulation"_s, u"Simulation"_s},    {u"sports"_s, u"SportsGame"_s},
    {u"strategy"_s, u"StrategyGame"_s},
};

// The desktop entry's escapes for string values: a line break would end the line.
QString EscapeDesktopEntry(const QString& value) {
  QString out;
  // Each character is mapped once, so a backslash written for a break is never escaped again: a
  // tab becomes the two characters backslash and t.
  for (const QChar c : value) {
    if (c == u'\\')
      out += u"\\\\"_s;
    else if (c == u'\n')
      out += u"\\n"_s;
    else if (c == u'\r')
      out += u"\\r"_s;
    else if (c == u'\t')
      out += u"\\t"_s;
    else
      out += c;
  }
  return out;
}

}  // namespace

QString GameDefinition::Summary() const {
  // The first sentence is the text before the first ". ": "Find gems. Beat time." gives "Find
  // gems". A single sentence "Find gems." has no ". " and only loses its final period; an empty
  // description gives an empty summary.
  const qsizetype end = description.indexOf(u". "_s);
  QString first = end < 0 ? description : description.left(end);
  if (first.endsWith(u'.')) first.chop(1);
  return first;
}

QString GameDefinition::Categories() const {
  // The genre is lowercased before the lookup, so "Puzzle" gives "Game;LogicGame;". An unknown
  // genre finds nothing and gives "Game;" alone.
  const QString category = kCategoryOfGenre.value(genre.toLower());
  return category.isEmpty() ? u"Game;"_s : u"Game;"_s + category + u';';
}

std::optional<GameDefinition> ReadGameDefinition(const QByteArray& xml, vorn::Error* error) {
  GameDefinition d;
  QXmlStreamReader reader(xml);
  while (!reader.atEnd()) {
    // Only start tags are acted on. readElementText moves the reader to the matching end tag, and
    // a child element inside a text element makes it raise an error, which is reported below.
    if (reader.readNext() != QXmlStreamReader::StartElement) continue;
    const QStringView element = reader.name();
    const QXmlStreamAttributes attributes = reader.attributes();
    if (element == u"GameDefinition") {
      d.gameId = attributes.value("gameID"_L1).toString();
    } else if (element == u"Name") {
      d.name = reader.readElementText().simplified();
    } else if (element == u"Description") {
      d.description = reader.readElementText().simplified();
    } else if (element == u"ReleaseDate") {
      d.releaseDate = reader.readElementText().trimmed();
    } else if (element == u"Genre" && d.genre.isEmpty()) {
      d.genre = reader.readElementText().simplified();
    } else if (element == u"VersionNumber") {
      d.version = attributes.value("versionNumber"_L1).toString();
    } else if (element == u"WindowsSystemPerformanceRating") {
      d.ratingMinimum = attributes.value("minimum"_L1).toString();
      d.ratingRecommended = attributes.value("recommended"_L1).toString();
    } else if (element == u"Developer" && d.developer.isEmpty()) {
      // The URI comes from the same Developer whose text is kept. If that text is empty, a later
      // Developer replaces both values.
      d.developerUrl = attributes.value("URI"_L1).toString();
      d.developer = reader.readElementText().simplified();
    } else if (element == u"Publisher" && d.publisher.isEmpty()) {
      d.publisher = reader.readElementText().simplified();
    } else if (element == u"GameExecutable" && d.executable.isEmpty()) {
      d.executable = attributes.value("path"_L1).toString();
    }
  }
  // A truncated document also ends here. Error::Set runs first, then the comma operator returns
  // nullopt.
  if (reader.hasError()) {
    return vorn::Error::Set(error, u"the game definition is not well-formed XML: line %1: %2"_s
                                       .arg(reader.lineNumber())
                                       .arg(reader.errorString())),
           std::nullopt;
  }
  // The order of this table decides which missing value is reported, since only the first empty
  // one is.
  const std::pair<const char*, const QString*> required[] = {
      {"GameDefinition gameID", &d.gameId},
      {"Name", &d.name},
      {"Description", &d.description},
      {"ReleaseDate", &d.releaseDate},
      {"Genre", &d.genre},
      {"VersionNumber versionNumber", &d.version},
      {"WindowsSystemPerformanceRating minimum", &d.ratingMinimum},
      {"WindowsSystemPerformanceRating recommended", &d.ratingRecommended},
      {"Developer", &d.developer},
      {"Developer URI", &d.developerUrl},
      {"Publisher", &d.publisher},
      {"GameExecutable path", &d.executable},
  };
  for (const auto& [what, value] : required) {
    if (value->isEmpty()) {
      vorn::Error::Set(error, u"the game definition has no %1"_s.arg(QLatin1StringView(what)));
      return std::nullopt;
    }
  }
  // The desktop entry runs it by name from the search path: a plain file name, nothing a
  // launcher would read as arguments or a path.
  if (!QRegularExpression(u"^[A-Za-z0-9._-]+$"_s).match(d.executable).hasMatch()) {
    vorn::Error::Set(
        error,
        u"the game definition's executable \"%1\" is not a plain file name"_s.arg(d.executable));
    return std::nullopt;
  }
  return d;
}

std::optional<QString> RenderTemplate(const QString& text, const GameDefinition& definition,
                                      const QString& appId, Escaping escaping, vorn::Error* error) {
  const QHash<QString, QString> values = {
      {u"APP_ID"_s, appId},
      {u"GAME_ID"_s, definition.gameId},
      {u"NAME"_s, definition.name},
      {u"SUMMARY"_s, definition.Summary()},
      {u"DESCRIPTION"_s, definition.description},
      {u"RELEASE_DATE"_s, definition.releaseDate},
      {u"GENRE"_s, definition.genre},
      {u"CATEGORIES"_s, definition.Categories()},
      {u"VERSION"_s, definition.version},
      {u"RATING_MINIMUM"_s, definition.ratingMinimum},
      {u"RATING_RECOMMENDED"_s, definition.ratingRecommended},
      {u"DEVELOPER"_s, definition.developer},
      {u"DEVELOPER_URL"_s, definition.developerUrl},
      {u"PUBLISHER"_s, definition.publisher},
      {u"EXECUTABLE"_s, definition.executable},
  };
  // Static, so the pattern is compiled once for every call. Lowercase names and a lone @ do not
  // match and are copied as they stand.
  static const QRegularExpression place(u"@([A-Z_]+)@"_s);
  QString out;
  qsizetype done = 0;
  // For "Name=@NAME@" and the name "Tic\tTac" with desktop escaping, the result is "Name="
  // followed by the escaped name. Any unknown name, such as @FOO@, fails the whole render.
  for (const QRegularExpressionMatch& match : place.globalMatch(text)) {
    const auto value = values.constFind(match.captured(1));
    if (value == values.constEnd()) {
      vorn::Error::Set(error, u"the template names an unknown value %1"_s.arg(match.captured(0)));
      return std::nullopt;
    }
    // This copies the literal text between the end of the previous placeholder and the start of
    // this one.
    out += text.mid(done, match.capturedStart() - done);
    out += escaping == Escaping::Xml ? value->toHtmlEscaped() : EscapeDesktopEntry(*value);
    done = match.capturedEnd();
  }
  // This adds the text after the last placeholder, or the whole text when there is none.
  out += text.mid(done);
  return out;
}

}  // namespace packaging
