#include "platform/desktop/browser.h"

#include <QProcess>
#include <QStringList>

namespace desktop {

bool OpenInBrowser(const QString& address) {
  // xdg-open would only print its usage for an empty argument.
  if (address.isEmpty()) return false;
  return QProcess::startDetached("xdg-open", {address});
}

}  // namespace desktop
