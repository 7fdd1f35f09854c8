#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

#include "common/error.h"

// The game definition (packaging/game-definition.xml) and the files made from it: the desktop
// entry and the AppStream metainfo are templates whose @NAME@-style places take its values.
namespace packaging {

/// What the game definition says of the game shipped with the program.
struct GameDefinition {
  QString gameId;
  QString name;
  QString description;  // white space folded to single spaces
  QString releaseDate;
  QString genre;
  QString version;
  QString ratingMinimum;
  QString ratingRecommended;
  QString developer;
  QString developerUrl;
  QString publisher;
  QString executable;

  /// The description's first sentence without its full stop: the one line a menu shows.
  QString Summary() const;
  /// The desktop entry's categories: "Game;" and the one the genre names, when there is one.
  QString Categories() const;
};

/// Reads a game definition; every value above is required.
std::optional<GameDefinition> ReadGameDefinition(const QByteArray& xml,
                                                 vorn::Error* error = nullptr);

/// How a value is written into the file a template makes.
enum class Escaping { DesktopEntry, Xml };

/// `text` with each @PLACE@ replaced by its value, escaped for the file it becomes. The places
/// are APP_ID (`appId`), SUMMARY, CATEGORIES and one per value of the definition (NAME,
/// DESCRIPTION, RELEASE_DATE, ...); a place of another name is an error, so a mistyped
/// template fails the build instead of shipping "@NMAE@".
std::optional<QString> RenderTemplate(const QString& text, const GameDefinition& definition,
                                      const QString& appId, Escaping escaping,
                                      vorn::Error* error = nullptr);

}  // namespace packaging
