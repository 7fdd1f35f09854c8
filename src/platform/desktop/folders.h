#pragma once

#include <QString>

namespace desktop {

// Both folders come without a trailing slash, so the root folder is the empty string, which
// callers that append "/name" treat the same way. Empty also means the folder is unknown.

/// The per-user data folder: $XDG_DATA_HOME when absolute, else $HOME/.local/share. Created
/// (mode 0700) when missing, as the XDG rules ask of the first writer.
QString PerUserDataFolder();

/// The data folder shared by all users: /var/games, or $VORN_SHARED_DATA_DIR when absolute.
QString SharedDataFolder();

}  // namespace desktop
