/*
 * Turns a call request into a small command description. The request is size-checked and parsed as
 * XML, its argument text is decoded and parsed as a second XML document, and the name and
 * attributes of that document's first node become the command. Limit breaches come back as
 * outcomes of their own so that LimitRefusal can word them. FastFormArgument and DataFileName cut
 * a data command's argument and file name from the raw text without any parsing.
 */
#include "bridge/flash_request.h"

#include "bridge/invoke/entity_decoders.h"
#include "bridge/xml_reader.h"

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

// Reached only for failed reads: limit breaches keep their kind, and every other failure becomes
// Malformed.
CommandLoad Outcome(XmlRead read) {
  switch (read) {
    case XmlRead::TooDeep:
      return CommandLoad::TooDeep;
    case XmlRead::TooManyAttributes:
      return CommandLoad::TooManyAttributes;
    case XmlRead::Ok:
    case XmlRead::Malformed:
      break;
  }
  return CommandLoad::Malformed;
}

// The document's first node named as a DOM names it: the declaration is a processing
// instruction named "xml" there.
CommandDocument FirstNode(const pugi::xml_document& dom) {
  const pugi::xml_node node = dom.first_child();
  CommandDocument first;
  switch (node.type()) {
    case pugi::node_element:
      first.name = XmlString(node.name());
      for (const pugi::xml_attribute attribute : node.attributes()) {
        first.attributes.emplace_back(XmlString(attribute.name()), XmlValue(attribute.value()));
      }
      break;
    case pugi::node_declaration:
      first.name = QStringLiteral("xml");
      break;
    case pugi::node_pi:
      first.name = XmlString(node.name());
      break;
    case pugi::node_comment:
      first.name = QStringLiteral("#comment");
      break;
    // Text and other node kinds leave the name empty and give no attributes.
    default:
      break;
  }
  return first;
}

}  // namespace

std::optional<QString> FastFormArgument(const QString& request) {
  if (!request.startsWith(kDataCommandHead)) return std::nullopt;
  // The tail is cut whatever it is: the movie always ends the request the same way.
  const qsizetype length = request.size() - kDataCommandCutBefore - kDataCommandCutAfter;
  // A request shorter than the two cuts together gives a negative length, which is clamped to 0,
  // so the result is empty.
  return request.mid(kDataCommandCutBefore, std::max<qsizetype>(length, 0));
}

QString DataFileName(const QString& escapedArgument) {
  static const QString kMarker = "fileName=&quot;";
  const qsizetype start = escapedArgument.indexOf(kMarker);
  if (start < 0) return QString();
  const qsizetype from = start + kMarker.size();
  // The name ends at the next '&', where the closing &quot; starts: fileName=&quot;a.txt&quot;
  // gives a.txt, and with no '&' the name runs to the end.
  const qsizetype end = escapedArgument.indexOf('&', from);
  return escapedArgument.mid(from, end < 0 ? -1 : end - from);
}

CommandLoad LoadCommandDocument(const QString& request, CommandDocument* xmlDoc,
                                const CommandLimits& limits) {
  // The size is checked before any parsing, so an overlong request is never parsed.
  if (request.size() > limits.requestChars) return CommandLoad::TooLong;
  const XmlLimits xmlLimits{limits.depth, limits.attributes};
  XmlDocument invoke;
  if (const XmlRead read = invoke.Read(request, xmlLimits); read != XmlRead::Ok) {
    return Outcome(read);
  }
  // The argument is the first child three levels below the root element; anything other than text
  // or CDATA there is Malformed.
  const pugi::xml_node text =
      invoke.dom().document_element().first_child().first_child().first_child();
  QString argument;
  if (text.type() == pugi::node_pcdata) {
    argument = XmlValue(text.value());
  } else if (text.type() == pugi::node_cdata) {
    argument = XmlString(text.value());
  } else {
    return CommandLoad::Malformed;
  }
  // The parsed text is escaped again and then entity-decoded, and the result is parsed as the
  // command document under the same limits.
  const auto decoded = DecodeEntities(SerialiseText(argument));
  if (!decoded) return CommandLoad::Malformed;
  XmlDocument command;
  if (const XmlRead read = command.Read(*decoded, xmlLimits); read != XmlRead::Ok) {
    return Outcome(read);
  }
  *xmlDoc = FirstNode(command.dom());
  return CommandLoad::Loaded;
}

QString LimitRefusal(CommandLoad load, const CommandLimits& limits) {
  switch (load) {
    case CommandLoad::TooLong:
      return QStringLiteral("longer than %1 characters").arg(limits.requestChars);
    case CommandLoad::TooDeep:
      return QStringLiteral("elements nested deeper than %1").arg(limits.depth);
    case CommandLoad::TooManyAttributes:
      return QStringLiteral("more than %1 attributes").arg(limits.attributes);
    case CommandLoad::Loaded:
    case CommandLoad::Malformed:
      break;
  }
  return QString();
}

QString CommandName(const CommandDocument& xmlDoc) { return xmlDoc.name; }

// An absent attribute and an empty one both give an empty string.
QString CommandAttribute(const CommandDocument& xmlDoc, const QString& name) {
  for (const auto& [key, value] : xmlDoc.attributes) {
    if (key == name) return value;
  }
  return QString();
}

}  // namespace bridge
