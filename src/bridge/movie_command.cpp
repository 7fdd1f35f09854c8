#include "bridge/movie_command.h"

#include <QDomDocument>
#include <QDomNamedNodeMap>

#include "bridge/entity_decoder.h"

namespace bridge {
namespace {

// A text node as the document writes it out: markup characters as entity references.
QString SerialiseText(const QString& text) {
  QString out;
  out.reserve(text.size());
  for (const QChar c : text) {
    if (c == '&')
      out += "&amp;";
    else if (c == '<')
      out += "&lt;";
    else if (c == '>')
      out += "&gt;";
    else
      out += c;
  }
  return out;
}

}  // namespace

std::optional<MovieCommand> ParseMovieCommand(const QString& request) {
  QDomDocument invoke;
  if (!invoke.setContent(request)) return std::nullopt;
  const QDomNode text = invoke.documentElement().firstChild().firstChild().firstChild();
  if (!text.isText()) return std::nullopt;

  const auto decoded = DecodeEntities(SerialiseText(text.nodeValue()));
  if (!decoded) return std::nullopt;
  QDomDocument command;
  if (!command.setContent(*decoded)) return std::nullopt;
  const QDomNode root = command.firstChild();
  if (root.isNull()) return std::nullopt;

  MovieCommand out{root.nodeName(), {}};
  const QDomNamedNodeMap attributes = root.attributes();
  for (int i = 0; i < attributes.count(); ++i) {
    const QDomAttr attribute = attributes.item(i).toAttr();
    out.attributes.insert(attribute.name(), attribute.value());
  }
  return out;
}

}  // namespace bridge
