#pragma once

#include <QString>
#include <optional>

#include "common/error.h"

// The installed engine as its folder describes it, read without starting it: the Flash check
// asks this of an engine before any page loads.
namespace flash {

/// What the engine folder's manifest says.
struct EngineManifest {
  QString engine;
  QString engineVersion;
  QString flashVersion;  // the four-part Flash Player version the engine presents to movies
};

/// The engine folder: $VORN_ENGINE_DIR when set, else "engine" beside the executable.
QString EngineFolder();

/// Reads the manifest of an engine folder; std::nullopt with a reason when it is missing or
/// unreadable, or when the engine files it describes are not there.
std::optional<EngineManifest> ReadEngineManifest(const QString& folder,
                                                 vorn::Error* error = nullptr);

}  // namespace flash
