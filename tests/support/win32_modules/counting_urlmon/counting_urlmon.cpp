// counting_urlmon.dll: urlmon's CreateURLMoniker and RegisterBindStatusCallback, forwarded to
// the system's urlmon.dll and counted, so that a test can name it as the URL-moniker library of
// component start-up and see which calls go through what start-up found. Declared here without
// urlmon.h, which declares the two as imports (and which windows.h brings unless lean).
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

namespace {

volatile LONG urlMonikersMade;
volatile LONG callbacksRegistered;

using CreateURLMonikerFunction = HRESULT(WINAPI*)(void*, const WCHAR*, void**);
using RegisterBindStatusCallbackFunction = HRESULT(WINAPI*)(void*, void*, void**, DWORD);

template <typename Function>
Function SystemUrlmon(const char* name) {
  static const HMODULE urlmon = LoadLibraryA("urlmon.dll");
  return urlmon ? reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(urlmon, name)))
                : nullptr;
}

}  // namespace

extern "C" {

__declspec(dllexport) HRESULT WINAPI
    CreateURLMoniker(void* context, const WCHAR* url, void** moniker) {
  InterlockedIncrement(&urlMonikersMade);
  const auto system = SystemUrlmon<CreateURLMonikerFunction>("CreateURLMoniker");
  return system ? system(context, url, moniker) : E_FAIL;
}

__declspec(dllexport) HRESULT WINAPI
    RegisterBindStatusCallback(void* bindContext, void* callback, void** previous, DWORD reserved) {
  InterlockedIncrement(&callbacksRegistered);
  const auto system =
      SystemUrlmon<RegisterBindStatusCallbackFunction>("RegisterBindStatusCallback");
  return system ? system(bindContext, callback, previous, reserved) : E_FAIL;
}

// How many times each of the two was called.
__declspec(dllexport) LONG CountedUrlMonikers() { return urlMonikersMade; }
__declspec(dllexport) LONG CountedCallbackRegistrations() { return callbacksRegistered; }

}  // extern "C"
