#pragma once

#include <QString>
#include <QtGlobal>

#include "common/error.h"

namespace flash {
struct EngineManifest;
}

namespace app {

/// The lowest major Flash Player version the game movie runs on.
inline constexpr quint8 kMinimumFlashMajor = 10;

/// The packed Flash Player version the engine presents to movies, from its manifest; 0 when
/// the manifest's flashVersion is not a four-part version, and `error` says what is wrong with it.
quint32 InstalledFlashVersion(const flash::EngineManifest& manifest, vorn::Error* error = nullptr);

/// Whether the engine in `engineFolder` is there, loadable, and presents Flash of at least the
/// minimum major version. When not, *error says why in one line.
bool CheckFlash(const QString& engineFolder, vorn::Error* error = nullptr);

}  // namespace app
