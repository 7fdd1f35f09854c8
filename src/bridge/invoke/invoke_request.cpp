/*
 * Builds host-to-movie request text by plain concatenation. Two helpers prepare argument text: XML
 * escaping, and turning a local path into a file URL.
 */
#include "bridge/invoke/invoke_request.h"

#include <QUrl>

namespace bridge {

QString BuildInvokeRequest(const QString& name, const QString& argument) {
  return QStringLiteral("<invoke name=\"") + name + QStringLiteral("\"><arguments><string>") +
         argument + QStringLiteral("</string></arguments></invoke>");
}

QString RightClickRequest() {
  return BuildInvokeRequest(QStringLiteral("rightclick"), QStringLiteral("\"rightclick\""));
}

// Only "&", "<" and ">" are replaced; quotes pass through unchanged.
QString EscapeText(const QString& text) {
  QString out;
  out.reserve(text.size());
  for (const QChar c : text) {
    if (c == u'&')
      out += u"&amp;";
    else if (c == u'<')
      out += u"&lt;";
    else if (c == u'>')
      out += u"&gt;";
    else
      out += c;
  }
  return out;
}

QString FileUrl(const QString& localPath) {
  return QUrl::fromLocalFile(localPath).toString(QUrl::FullyEncoded);
}

}  // namespace bridge
