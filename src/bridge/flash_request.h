#pragma once

#include <QString>
#include <QStringView>
#include <optional>
#include <utility>
#include <vector>

namespace bridge {

/// One request of the movie, its text exactly as the Flash object delivered it.
struct TFlashRequest {
  QString request;
};

/// How the movie's "data" command begins: its argument, an escaped document with root `data`.
inline constexpr QStringView kDataCommandHead =
    u"<invoke name=\"command\" returntype=\"xml\"><arguments><string>&lt;data";
/// What the fast form cuts before the argument and after it.
inline constexpr int kDataCommandCutBefore = 59;
inline constexpr int kDataCommandCutAfter = 30;  // "</string></arguments></invoke>"

/// The still-escaped argument of a request in the fast form, or std::nullopt when the request
/// does not begin with the data command's head.
std::optional<QString> FastFormArgument(const QString& request);

/// The file name a "data" argument names: the text after `fileName=&quot;` up to the next "&".
/// Empty when there is none.
QString DataFileName(const QString& escapedArgument);

/// A general-form request's command document, as the dispatch reads it: the name of the
/// document's first node and, when that node is an element, its attributes.
struct CommandDocument {
  QString name;
  std::vector<std::pair<QString, QString>> attributes;
};

/// Bounds on a general-form request. Real commands hold one element with an attribute or two,
/// in a request of a few hundred characters; a request beyond these is refused before it can
/// hold up the window.
struct CommandLimits {
  qsizetype requestChars;  // characters of the whole request
  int depth;               // elements inside each other, in the request or its document
  int attributes;          // attributes in the request, or in its document
};
inline constexpr CommandLimits kCommandLimits{qsizetype{1} << 20, 64, 256};

/// What became of a request's command document.
enum class CommandLoad {
  Loaded,
  Malformed,  // not well-formed, a piece missing, or a text that does not decode
  TooLong,
  TooDeep,
  TooManyAttributes,
};

/// Loads the command document of a request in the general form into `xmlDoc`: the request's
/// `string` argument, whose text is an entity-escaped XML document. Anything but Loaded leaves
/// `xmlDoc` unchanged. Takes time linear in the request's length.
CommandLoad LoadCommandDocument(const QString& request, CommandDocument* xmlDoc,
                                const CommandLimits& limits = kCommandLimits);

/// Why a request was refused for one of `limits`, in words for the log; empty when it was not.
QString LimitRefusal(CommandLoad load, const CommandLimits& limits = kCommandLimits);

/// The name of the command document's first node.
QString CommandName(const CommandDocument& xmlDoc);

/// An attribute of the command document's root; a missing one reads as the empty string.
QString CommandAttribute(const CommandDocument& xmlDoc, const QString& name);

}  // namespace bridge
