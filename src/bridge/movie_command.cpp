#include "bridge/movie_command.h"

#include <algorithm>
#include <utility>

#include "bridge/invoke/entity_decoders.h"
#include "bridge/invoke/invoke_request.h"
#include "bridge/xml_reader.h"

namespace bridge {
namespace {

using Kind = MovieCommand::Kind;
using Status = CommandRead::Status;

// The fast form's argument begins where the head's escaped document begins.
constexpr qsizetype kDataArgumentStart = kDataCommandHead.size() - QStringView(u"&lt;data").size();

// The general form's commands by the name of the document's first node, as the movie spells
// them. "data" is none of them: only the fast form carries a save, and a general-form "data"
// names no file.
constexpr std::pair<QStringView, Kind> kCommandNames[] = {
    {u"delete", Kind::Delete},
    {u"beforeLoad", Kind::BeforeLoad},
    {u"stopPlay", Kind::StopPlay},
    {u"playSound", Kind::PlaySound},
    {u"music", Kind::Music},
    {u"exit", Kind::Exit},
    {u"setSurveyURL", Kind::SetSurveyUrl},
    {u"speech", Kind::Speech},
    {u"fullscreen", Kind::FullScreen},
};

Kind KindNamed(const QString& name) {
  for (const auto& [commandName, kind] : kCommandNames) {
    if (name == commandName) return kind;
  }
  return Kind::Unknown;
}

// The file name a "data" argument names: the text after `fileName=&quot;` up to the next "&".
// Empty when there is none.
QString DataFileName(QStringView escapedArgument) {
  constexpr QStringView kMarker = u"fileName=&quot;";
  const qsizetype start = escapedArgument.indexOf(kMarker);
  if (start < 0) return QString();
  const QStringView rest = escapedArgument.sliced(start + kMarker.size());
  const qsizetype end = rest.indexOf(u'&');
  return (end < 0 ? rest : rest.first(end)).toString();
}

Status Outcome(XmlRead read) {
  switch (read) {
    case XmlRead::TooDeep:
      return Status::TooDeep;
    case XmlRead::TooManyAttributes:
      return Status::TooManyAttributes;
    case XmlRead::Ok:
    case XmlRead::Malformed:
      break;
  }
  return Status::Malformed;
}

// The command the document's first node names. The first node need not be the root element:
// a processing instruction names a command as well, by its target; a declaration or a comment
// names none. Only an element carries attributes.
MovieCommand FirstNodeCommand(const pugi::xml_document& dom) {
  const pugi::xml_node node = dom.first_child();
  MovieCommand command;
  if (node.type() == pugi::node_element) {
    command.param = XmlValue(node.attribute("param").value());
    command.fileName = XmlValue(node.attribute("fileName").value());
  }
  if (node.type() == pugi::node_element || node.type() == pugi::node_pi) {
    command.name = XmlString(node.name());
    command.kind = KindNamed(command.name);
  }
  return command;
}

// The general form: the request's `string` argument, whose text is an entity-escaped XML
// document.
CommandRead ReadGeneralForm(const QString& request, const CommandLimits& limits) {
  if (request.size() > limits.requestChars) return {Status::TooLong, {}};
  const XmlLimits xmlLimits{limits.depth, limits.attributes};
  XmlDocument invoke;
  if (const XmlRead read = invoke.Read(request, xmlLimits); read != XmlRead::Ok)
    return {Outcome(read), {}};
  const pugi::xml_node text =
      invoke.dom().document_element().first_child().first_child().first_child();
  QString argument;
  if (text.type() == pugi::node_pcdata) {
    argument = XmlValue(text.value());
  } else if (text.type() == pugi::node_cdata) {
    argument = XmlString(text.value());
  } else {
    return {Status::Malformed, {}};
  }
  const auto decoded = DecodeEntities(EscapeText(argument));
  if (!decoded) return {Status::Malformed, {}};
  XmlDocument document;
  if (const XmlRead read = document.Read(*decoded, xmlLimits); read != XmlRead::Ok)
    return {Outcome(read), {}};
  return {Status::Ok, FirstNodeCommand(document.dom())};
}

}  // namespace

CommandRead ReadMovieCommand(const QString& request, const CommandLimits& limits) {
  if (!request.startsWith(kDataCommandHead)) return ReadGeneralForm(request, limits);
  // The fast form: the argument as it stands between the head's document and the tail.
  const qsizetype length = request.size() - kDataArgumentStart - kDataCommandTail.size();
  MovieCommand command;
  command.kind = Kind::Data;
  command.text = request.mid(kDataArgumentStart, std::max<qsizetype>(length, 0));
  command.fileName = DataFileName(command.text);
  return {Status::Ok, std::move(command)};
}

QString CommandRead::description(const CommandLimits& limits) const {
  switch (status) {
    case Status::Ok:
      break;
    case Status::Malformed:
      return QStringLiteral("not a well-formed command");
    case Status::TooLong:
      return QStringLiteral("longer than %1 characters").arg(limits.requestChars);
    case Status::TooDeep:
      return QStringLiteral("elements nested deeper than %1").arg(limits.depth);
    case Status::TooManyAttributes:
      return QStringLiteral("more than %1 attributes").arg(limits.attributes);
  }
  return QString();
}

bool CommandRead::beyondLimits() const {
  return status == Status::TooLong || status == Status::TooDeep ||
         status == Status::TooManyAttributes;
}

}  // namespace bridge
