#pragma once

#include <windows.h>

// The control's window: its class, registered once under the module's instance with the
// cursor of the module's resources, and the window made when the object is activated in place.
namespace standin {

class FlashObject;

/// A child of `parent` at `position` showing `owner`; its menu, loaded from the module's
/// resources, in `*menu` (null when that failed). Null when the window could not be made.
HWND CreatePlayerWindow(FlashObject* owner, HWND parent, const RECT& position, HMENU* menu);

}  // namespace standin
