#pragma once

namespace desktop {

/// Asks the X server to send the repeats of a held key as presses alone (XKB's detectable
/// auto-repeat), the way other platforms send them. Otherwise each repeat comes as a release
/// and a press, and Qt marks the pair as a repeat only when the press is already read when it
/// handles the release: on a busy machine some repeats pass for a real release and a new press.
/// Does nothing off the xcb platform. GUI thread only.
void SendKeyRepeatsAsPresses();

}  // namespace desktop
