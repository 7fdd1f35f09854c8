/*
 * Builds the host's requests to the movie by plain concatenation, inserting name and argument as
 * raw text.
 */
#include "bridge/invoke_request.h"

namespace bridge {

QString BuildInvokeRequest(const QString& name, const QString& argument) {
  // No returntype attribute is written, unlike the form EncodeInvoke gives the movie's calls.
  return QStringLiteral("<invoke name=\"") + name + QStringLiteral("\"><arguments><string>") +
         argument + QStringLiteral("</string></arguments></invoke>");
}

QString RightClickRequest() {
  return BuildInvokeRequest(QStringLiteral("rightclick"), QStringLiteral("\"rightclick\""));
}

}  // namespace bridge
