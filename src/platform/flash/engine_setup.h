#pragma once

namespace flash {

/// The scheme that serves the engine page, the movie and the files the movie may read.
inline constexpr char kContentScheme[] = "vorn";
/// The one host of that scheme; everything the page loads is of this origin.
inline constexpr char kContentOrigin[] = "vorn://app";

/// Must run before the QApplication exists: registers our scheme with the web engine and
/// sets the engine process options (no way to the network for WebRTC or host name lookups;
/// no sandbox when running as root, where Chromium cannot start with it; the software scene
/// graph where there is no GPU).
void PrepareEngineProcess();

}  // namespace flash
