#pragma once

#include <QString>
#include <optional>

namespace flash {

/// The scheme that serves the engine page, the movie and the files the movie may read.
inline constexpr char kContentScheme[] = "vorn";
/// The one host of that scheme; everything the page loads is of this origin.
inline constexpr char kContentOrigin[] = "vorn://app";

/// What the engine folder's manifest says.
struct EngineManifest {
  QString engine;
  QString engineVersion;
  QString flashVersion;  // the four-part Flash Player version the engine presents to movies
};

/// Must run before the QApplication exists: registers our scheme with the web engine and
/// sets the engine process options (no way to the network for WebRTC or host name lookups;
/// no sandbox when running as root, where Chromium cannot start with it; the software scene
/// graph where there is no GPU).
void PrepareEngineProcess();

/// The engine folder: $VORN_ENGINE_DIR when set, else "engine" beside the executable.
QString EngineFolder();

/// Reads the manifest of an engine folder; std::nullopt with a reason when it is missing or
/// unreadable, or when the engine files it describes are not there.
std::optional<EngineManifest> ReadEngineManifest(const QString& folder, QString* error = nullptr);

}  // namespace flash
