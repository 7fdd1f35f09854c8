#pragma once

#include <QString>

// Requests the host hands to the movie. The argument is inserted exactly as given: the movie's
// side of the protocol expects the raw text, so escaping it here would change what it receives.
namespace bridge {

/// `<invoke name="NAME"><arguments><string>ARGUMENT</string></arguments></invoke>`, unescaped.
QString BuildInvokeRequest(const QString& name, const QString& argument);

/// The request sent when the user right-clicks the movie; its argument keeps its quotes.
QString RightClickRequest();

}  // namespace bridge
