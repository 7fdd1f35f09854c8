#pragma once

#include <QDomDocument>
#include <QString>
#include <QStringView>
#include <optional>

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

/// Loads the command document of a request in the general form into `xmlDoc`: the request's
/// `string` argument, whose text is an entity-escaped XML document. False, with `xmlDoc`
/// unchanged, when the request or the document is not well-formed, a piece is missing, or the
/// text does not decode.
bool LoadCommandDocument(const QString& request, QDomDocument* xmlDoc);

/// The name of the command document's first node.
QString CommandName(const QDomDocument& xmlDoc);

/// An attribute of the command document's root; a missing one reads as the empty string.
QString CommandAttribute(const QDomDocument& xmlDoc, const QString& name);

}  // namespace bridge
