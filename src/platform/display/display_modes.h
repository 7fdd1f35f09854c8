#pragma once

namespace display {

/// Gives every output that a display surface of this process switched its earlier mode back.
/// Safe to call at any time, from any thread, and more than once; the way out through
/// os::ExitImmediately must call it, since that skips the exit hook that does it otherwise.
void RestoreDisplayModes();

}  // namespace display
