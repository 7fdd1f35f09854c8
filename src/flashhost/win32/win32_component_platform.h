#pragma once

#include <urlmon.h>
#include <windows.h>

#include <memory>

#include "flashhost/flash_host_component.h"
#include "flashhost/registered_flash_module.h"
#include "flashhost/win32/win32_locales.h"
#include "flashhost/win32/win32_module_services.h"

namespace flashhost::win32 {

/// The system libraries component start-up loads; other names only in tests, to see each
/// failure's message.
struct ComponentLibraryNames {
  const char* urlMoniker = "urlmon.dll";
  const char* userInterface = "user32.dll";
};

/// The component's part of Windows: the Flash module the registry names, loaded from memory
/// with its imports hooked (TFlashOCXLoader); urlmon.dll with its CreateURLMoniker and
/// RegisterBindStatusCallback, and user32.dll, each failure with its fixed message:
/// "LoadLibrary(urlmon.dll) failed", "GetProcAddress(CreateURLMoniker) failed",
/// "GetProcAddress(RegisterBindStatusCallback) failed", "LoadLibrary(user32.dll) failed".
class Win32ComponentPlatform final : public ComponentPlatform {
 public:
  using CreateURLMonikerFunction = decltype(&CreateURLMoniker);
  using RegisterBindStatusCallbackFunction = decltype(&RegisterBindStatusCallback);

  /// `registered`: where the Flash module is; the registry's when none is given.
  explicit Win32ComponentPlatform(std::unique_ptr<RegisteredFlashModule> registered = nullptr,
                                  ComponentLibraryNames names = {});
  ~Win32ComponentPlatform() override;

  std::unique_ptr<TFlashOCXCodeProvider> CreateCodeProvider() override;
  std::string CurrentDirectory() override;
  bool OpenUrlLibrary(Error* error) override;
  bool OpenUserInterfaceLibrary(Error* error) override;
  void CloseLibraries() override;

  /// The system's own, as start-up found them; nullptr before.
  CreateURLMonikerFunction SystemCreateURLMoniker() const { return m_createUrlMoniker; }
  RegisterBindStatusCallbackFunction SystemRegisterBindStatusCallback() const {
    return m_registerBindStatusCallback;
  }

 private:
  std::unique_ptr<RegisteredFlashModule> m_registered;
  ComponentLibraryNames m_names;
  // The loader runs the module on these for as long as the provider lives.
  Win32ModuleServices m_services;
  Win32Locales m_locales;
  HMODULE m_urlMoniker = nullptr;
  CreateURLMonikerFunction m_createUrlMoniker = nullptr;
  RegisterBindStatusCallbackFunction m_registerBindStatusCallback = nullptr;
  HMODULE m_userInterface = nullptr;
};

}  // namespace flashhost::win32
