// The game definition read, and the desktop entry and metainfo made from it.
#include "game_definition.h"

#include <gtest/gtest.h>

#include "qstring_printer.h"

namespace {

using namespace Qt::Literals::StringLiterals;
using packaging::Escaping;
using packaging::GameDefinition;
using packaging::ReadGameDefinition;
using packaging::RenderTemplate;

// A definition as a studio writes one, with the characters each file format must escape.
QByteArray Definition(const QByteArray& name = "Tom &amp; Jerry's &lt;Deluxe&gt;",
                      const QByteArray& genre = "Puzzle", const QByteArray& executable = "vorn") {
  // Splices name, genre and executable into a fixed document so each test can vary one value. The
  // default name uses XML entities that must read back as & < >.
  return R"(<?xml version="1.0" encoding="utf-8"?>
<GameDefinitionFile xmlns="urn:schemas-microsoft-com:GameDescription.v1">
  <GameDefinition gameID="{01234567-89AB-CDEF-0123-456789ABCDEF}">
    <Name>)" +
         name + R"(</Name>
    <Description>Find the cheese.  A back\slash
      and a second line.</Description>
    <ReleaseDate>2026-12-01</ReleaseDate>
    <Genres><Genre>)" +
         genre + R"(</Genre><Genre>Action</Genre></Genres>
    <Version><VersionNumber versionNumber="1.0.0.0"/></Version>
    <WindowsSystemPerformanceRating minimum="1" recommended="2"/>
    <Developers><Developer URI="https://dev.example/?a=1&amp;b=2">Dev &amp; Co</Developer></Developers>
    <Publishers><Publisher URI="https://pub.example/">Pub</Publisher></Publishers>
    <GameExecutables><GameExecutable path=")" +
         executable + R"("/></GameExecutables>
  </GameDefinition>
</GameDefinitionFile>
)";
}

// Runs of whitespace in the description, including its newline and indentation, fold to single
// spaces; the backslash is kept.
TEST(GameDefinition, ReadsEveryValueAndFoldsTheDescriptionsWhiteSpace) {
  vorn::Error error;
  const auto d = ReadGameDefinition(Definition(), &error);
  ASSERT_TRUE(d) << error.message().toStdString();
  EXPECT_EQ(d->gameId, u"{01234567-89AB-CDEF-0123-456789ABCDEF}"_s);
  EXPECT_EQ(d->name, u"Tom & Jerry's <Deluxe>"_s);
  EXPECT_EQ(d->description, u"Find the cheese. A back\\slash and a second line."_s);
  // The summary here is the description's text before its first period.
  EXPECT_EQ(d->Summary(), u"Find the cheese"_s);
  EXPECT_EQ(d->releaseDate, u"2026-12-01"_s);
  EXPECT_EQ(d->genre, u"Puzzle"_s);  // the first genre
  EXPECT_EQ(d->version, u"1.0.0.0"_s);
  EXPECT_EQ(d->ratingMinimum, u"1"_s);
  EXPECT_EQ(d->ratingRecommended, u"2"_s);
  EXPECT_EQ(d->developer, u"Dev & Co"_s);
  EXPECT_EQ(d->developerUrl, u"https://dev.example/?a=1&b=2"_s);
  EXPECT_EQ(d->publisher, u"Pub"_s);
  EXPECT_EQ(d->executable, u"vorn"_s);
}

TEST(GameDefinition, GenresBecomeRegisteredDesktopCategories) {
  // Each genre maps to desktop categories; an unlisted genre yields only "Game;".
  const std::pair<QByteArray, QString> cases[] = {
      {"Puzzle", u"Game;LogicGame;"_s},
      {"role playing", u"Game;RolePlaying;"_s},
      {"Hidden Object", u"Game;"_s},  // no registered category: only Game
  };
  for (const auto& [genre, categories] : cases) {
    const auto d = ReadGameDefinition(Definition("N", genre));
    ASSERT_TRUE(d) << genre.toStdString();
    EXPECT_EQ(d->Categories(), categories) << genre.toStdString();
  }
}

TEST(GameDefinition, AnIncompleteOrUnsafeDefinitionIsRefusedWithTheReason) {
  const std::pair<QByteArray, QString> cases[] = {
      {Definition("").replace("<Name></Name>", ""), u"no Name"_s},
      {Definition().replace(R"( recommended="2")", ""),
       u"no WindowsSystemPerformanceRating recommended"_s},
      {Definition("N", "Puzzle", "vorn --play"), u"not a plain file name"_s},
      {Definition("N", "Puzzle", "../vorn"), u"not a plain file name"_s},
      {Definition().left(200), u"not well-formed"_s},
  };
  for (const auto& [xml, reason] : cases) {
    vorn::Error error;
    EXPECT_FALSE(ReadGameDefinition(xml, &error)) << reason.toStdString();
    EXPECT_TRUE(error.message().contains(reason)) << error.message().toStdString();
  }
}

TEST(GameDefinition, EachFileEscapesTheValuesItsOwnWay) {
  GameDefinition d = *ReadGameDefinition(Definition());
  d.description = u"Line one\nback\\slash\ttab"_s;
  // @APP_ID@ is filled from the argument, not from the definition.
  const QString text = u"@NAME@|@DESCRIPTION@|@APP_ID@|@CATEGORIES@"_s;
  EXPECT_EQ(RenderTemplate(text, d, u"org.example.Game"_s, Escaping::DesktopEntry),
            u"Tom & Jerry's <Deluxe>|Line one\\nback\\\\slash\\ttab|org.example.Game|"
            u"Game;LogicGame;"_s);
  EXPECT_EQ(RenderTemplate(text, d, u"org.example.Game"_s, Escaping::Xml),
            u"Tom &amp; Jerry's &lt;Deluxe&gt;|Line one\nback\\slash\ttab|org.example.Game|"
            u"Game;LogicGame;"_s);
}

TEST(GameDefinition, ATemplateNamingAnUnknownValueIsRefused) {
  const GameDefinition d = *ReadGameDefinition(Definition());
  vorn::Error error;
  // A misspelled placeholder fails the render, and the error names it.
  EXPECT_FALSE(RenderTemplate(u"Name=@NMAE@"_s, d, u"id"_s, Escaping::DesktopEntry, &error));
  EXPECT_TRUE(error.message().contains(u"@NMAE@"_s)) << error.message().toStdString();
  // An @ that is no place stays as it is.
  EXPECT_EQ(RenderTemplate(u"mail@example.org @@"_s, d, u"id"_s, Escaping::Xml),
            u"mail@example.org @@"_s);
}

}  // namespace
