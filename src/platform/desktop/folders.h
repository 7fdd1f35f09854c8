#pragma once

#include <QString>

#include "common/error.h"

namespace desktop {

// Both folders come without a trailing slash. Empty means there is none to use, with the
// reason in *error: the saves then have no place, and writing them anywhere else (the root
// folder, the working folder) would lose them or scatter them.

/// The per-user data folder: $XDG_DATA_HOME when absolute, else the home folder's
/// .local/share, the home folder being $HOME when absolute, else the user database's. Created
/// (mode 0700) when missing, as the XDG rules ask of the first writer.
QString PerUserDataFolder(vorn::Error* error = nullptr);

/// The data folder shared by all users: /var/games, or $VORN_SHARED_DATA_DIR when set; set to
/// anything but an absolute folder, it names none.
QString SharedDataFolder(vorn::Error* error = nullptr);

}  // namespace desktop
