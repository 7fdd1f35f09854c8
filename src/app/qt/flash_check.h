#pragma once

#include <QString>
#include <QtGlobal>

#include "common/error.h"

namespace app {

/// The lowest major Flash Player version the game movie runs on.
inline constexpr quint8 kMinimumFlashMajor = 10;

/// Whether the engine in `engineFolder` is there, loadable, and presents Flash of at least the
/// minimum major version. When not, *error says why in one line.
bool CheckFlash(const QString& engineFolder, vorn::Error* error = nullptr);

}  // namespace app
