// A library of our own holding a copy of the Flash hosting component, as any module that embeds
// the component does. Built twice (component_module_a.dll, component_module_b.dll): two modules
// of one process, each with its own component, whose window-class hooks must not clash.
#include <windows.h>

#include <cstring>
#include <memory>
#include <string>

#include "flashhost/flash_host_component.h"
#include "flashhost/win32/import_hooks.h"
#include "flashhost/win32/win32_component_platform.h"

/// Starts this module's component when it has not been started, registers a window class of
/// the name `requested` through the component's RegisterClassExA hook, as a Flash module loaded
/// by it would, and copies the name it was registered under into `registered` (`size` bytes).
/// False when start-up, the registration or the copy fails. Not standard-call: its name stays
/// plain on i686 too.
extern "C" __declspec(dllexport) BOOL
    VornRegisterFlashWindowClass(const char* requested, char* registered, DWORD size) {
  flashhost::FlashHostComponent& component = flashhost::FlashHostComponent::Process();
  if (!component.IsStarted() &&
      !component.Startup(std::make_unique<flashhost::win32::Win32ComponentPlatform>())) {
    return FALSE;
  }
  WNDCLASSEXA description{};
  description.cbSize = sizeof description;
  description.lpfnWndProc = DefWindowProcA;
  description.lpszClassName = requested;
  if (!flashhost::win32::HookedRegisterClassExA(&description)) return FALSE;
  std::string name;
  if (!component.ClassNames()->Get(requested, &name) || name.size() >= size) return FALSE;
  std::memcpy(registered, name.c_str(), name.size() + 1);
  return TRUE;
}
