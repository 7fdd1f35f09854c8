/*
 * Supplies the component's Windows pieces: a code provider that loads the registered Flash module
 * through a TFlashOCXLoader running on the platform's module services and locales, the current
 * directory, and the two system libraries. OpenUrlLibrary loads urlmon and looks up its two
 * functions, stopping with a message at the first failure. CloseLibraries, which the destructor
 * also runs, clears the pointers and frees whatever was loaded, so calling it again does nothing.
 */
#include "flashhost/win32/win32_component_platform.h"

#include "flashhost/tflashocxcodeproviderbasedonsysteminstalledocx.h"
#include "flashhost/win32/file_hook.h"
#include "flashhost/win32/registry_flash_module.h"
#include "flashhost/win32/tflashocxloader.h"

namespace flashhost::win32 {

// Without a given module source the registry's is used, so m_registered is never null.
Win32ComponentPlatform::Win32ComponentPlatform(std::unique_ptr<RegisteredFlashModule> registered,
                                               ComponentLibraryNames names)
    : m_registered(registered ? std::move(registered) : std::make_unique<RegistryFlashModule>()),
      m_names(names) {}

Win32ComponentPlatform::~Win32ComponentPlatform() { CloseLibraries(); }

std::unique_ptr<TFlashOCXCodeProvider> Win32ComponentPlatform::CreateCodeProvider() {
  return std::make_unique<TFlashOCXCodeProviderBasedOnSystemInstalledOCX>(
      *m_registered, std::make_unique<TFlashOCXLoader>(m_services), m_locales);
}

std::string Win32ComponentPlatform::CurrentDirectory() { return win32::CurrentDirectory(); }

bool Win32ComponentPlatform::OpenUrlLibrary(Error* error) {
  m_urlMoniker = LoadLibraryA(m_names.urlMoniker);
  // If a lookup below fails, the library stays loaded until CloseLibraries frees it.
  if (!m_urlMoniker) return Error::Set(error, "LoadLibrary(urlmon.dll) failed");
  m_createUrlMoniker = reinterpret_cast<CreateURLMonikerFunction>(
      reinterpret_cast<void*>(GetProcAddress(m_urlMoniker, "CreateURLMoniker")));
  if (!m_createUrlMoniker) return Error::Set(error, "GetProcAddress(CreateURLMoniker) failed");
  m_registerBindStatusCallback = reinterpret_cast<RegisterBindStatusCallbackFunction>(
      reinterpret_cast<void*>(GetProcAddress(m_urlMoniker, "RegisterBindStatusCallback")));
  if (!m_registerBindStatusCallback) {
    return Error::Set(error, "GetProcAddress(RegisterBindStatusCallback) failed");
  }
  return true;
}

bool Win32ComponentPlatform::OpenUserInterfaceLibrary(Error* error) {
  m_userInterface = LoadLibraryA(m_names.userInterface);
  if (!m_userInterface) return Error::Set(error, "LoadLibrary(user32.dll) failed");
  return true;
}

void Win32ComponentPlatform::CloseLibraries() {
  // The function pointers are cleared with the library, so none is left pointing into an unloaded
  // module.
  m_createUrlMoniker = nullptr;
  m_registerBindStatusCallback = nullptr;
  if (m_urlMoniker) FreeLibrary(m_urlMoniker);
  m_urlMoniker = nullptr;
  if (m_userInterface) FreeLibrary(m_userInterface);
  m_userInterface = nullptr;
}

}  // namespace flashhost::win32
