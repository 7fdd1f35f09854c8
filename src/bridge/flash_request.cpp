#include "bridge/flash_request.h"

#include "bridge/entity_decoder.h"

namespace bridge {
namespace {

// A text node as the document writes it out: markup characters as entity references.
QString SerialiseText(const QString& text) {
  QString out;
  out.reserve(text.size());
  for (const QChar c : text) {
    if (c == '&')
      out += u"&amp;";
    else if (c == '<')
      out += u"&lt;";
    else if (c == '>')
      out += u"&gt;";
    else
      out += c;
  }
  return out;
}

}  // namespace

std::optional<QString> FastFormArgument(const QString& request) {
  if (!request.startsWith(kDataCommandHead)) return std::nullopt;
  // The tail is cut whatever it is: the movie always ends the request the same way.
  const qsizetype length = request.size() - kDataCommandCutBefore - kDataCommandCutAfter;
  return request.mid(kDataCommandCutBefore, std::max<qsizetype>(length, 0));
}

QString DataFileName(const QString& escapedArgument) {
  static const QString kMarker = "fileName=&quot;";
  const qsizetype start = escapedArgument.indexOf(kMarker);
  if (start < 0) return QString();
  const qsizetype from = start + kMarker.size();
  const qsizetype end = escapedArgument.indexOf('&', from);
  return escapedArgument.mid(from, end < 0 ? -1 : end - from);
}

bool LoadCommandDocument(const QString& request, QDomDocument* xmlDoc) {
  QDomDocument invoke;
  if (!invoke.setContent(request)) return false;
  const QDomNode text = invoke.documentElement().firstChild().firstChild().firstChild();
  if (!text.isText()) return false;
  const auto decoded = DecodeEntities(SerialiseText(text.nodeValue()));
  if (!decoded) return false;
  QDomDocument command;
  if (!command.setContent(*decoded)) return false;
  *xmlDoc = command;
  return true;
}

QString CommandName(const QDomDocument& xmlDoc) { return xmlDoc.firstChild().nodeName(); }

QString CommandAttribute(const QDomDocument& xmlDoc, const QString& name) {
  return xmlDoc.firstChild().toElement().attribute(name);
}

}  // namespace bridge
