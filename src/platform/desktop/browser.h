#pragma once

#include <QString>

namespace desktop {

/// Opens `address` in the user's browser with xdg-open, passed as one argument and never
/// through a shell, without waiting for it. An empty address opens nothing. Returns whether
/// xdg-open was started.
bool OpenInBrowser(const QString& address);

}  // namespace desktop
