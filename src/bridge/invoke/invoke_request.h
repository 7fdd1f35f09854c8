#pragma once

#include <QString>

// Requests the host hands to the movie, in the host's own form: one string argument, inserted
// exactly as given. The movie's side of the protocol expects the raw text, so escaping it here
// would change what it receives; ParseInvoke reads these requests as they are.
namespace bridge {

/// `<invoke name="NAME"><arguments><string>ARGUMENT</string></arguments></invoke>`, unescaped.
QString BuildInvokeRequest(const QString& name, const QString& argument);

/// The request sent when the user right-clicks the movie; its argument keeps its quotes.
QString RightClickRequest();

/// `text` as XML character data: "&", "<" and ">" as entity references. For arguments that
/// must reach the movie as they are, such as addresses.
QString EscapeText(const QString& text);

/// The `file:` URL of a local folder or file, percent-encoded, so that any character a path may
/// hold ("#", "%", a space) reaches the movie as part of the path.
QString FileUrl(const QString& localPath);

}  // namespace bridge
