#pragma once

#include <QMap>
#include <QString>
#include <optional>

namespace bridge {

/// A command document from the movie: its root element's name and attributes.
struct MovieCommand {
  QString name;
  QMap<QString, QString> attributes;

  /// The named attribute; a missing one reads as the empty string.
  QString attribute(const QString& key) const { return attributes.value(key); }
};

/// Reads a movie request of the general form: an invoke request whose one string argument is
/// an entity-escaped XML command document. std::nullopt when the request or the document is
/// not well-formed, a piece is missing, or the argument does not decode.
std::optional<MovieCommand> ParseMovieCommand(const QString& request);

}  // namespace bridge
