#pragma once

#include <windows.h>

// The module as its objects see it: the instance handle its entry point was given (a loader
// from memory gives the base of its image), the count that tells DllCanUnloadNow, and the
// version of its own version resource.
namespace standin {

HINSTANCE ModuleInstance();
void ObjectCreated();
void ObjectDestroyed();
/// The product version packed one byte a part (10.1.53.64 is 0x0A013540); 0 without one.
long ModuleFlashVersion();

}  // namespace standin
