// The module's entry point and exports: DllGetClassObject for the Flash class alone, and
// DllCanUnloadNow while no object or server lock is outstanding.
#include "module.h"

#include <unknwn.h>

#include "flash_object.h"
#include "flashhost/win32/shockwave_flash.h"

namespace standin {
namespace {

HINSTANCE instance;
volatile LONG outstanding;  // objects and server locks

class ClassFactory final : public IClassFactory {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void** object) override {
    if (!object) return E_POINTER;
    *object = nullptr;
    if (id != IID_IUnknown && id != IID_IClassFactory) return E_NOINTERFACE;
    *object = static_cast<IClassFactory*>(this);
    return S_OK;
  }
  // One static factory: the module outlives it.
  ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
  ULONG STDMETHODCALLTYPE Release() override { return 1; }
  HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID id, void** object) override {
    if (!object) return E_POINTER;
    *object = nullptr;
    if (outer) return CLASS_E_NOAGGREGATION;
    return FlashObject::Create(id, object);
  }
  HRESULT STDMETHODCALLTYPE LockServer(BOOL lock) override {
    if (lock) {
      InterlockedIncrement(&outstanding);
    } else {
      InterlockedDecrement(&outstanding);
    }
    return S_OK;
  }
};

ClassFactory factory;

// The fixed part of a version resource starts with this signature, 32-bit aligned.
constexpr DWORD kFixedInfoSignature = 0xFEEF04BD;

}  // namespace

HINSTANCE ModuleInstance() { return instance; }
void ObjectCreated() { InterlockedIncrement(&outstanding); }
void ObjectDestroyed() { InterlockedDecrement(&outstanding); }

// Read from the image itself rather than through the version library, which wants a file: a
// module loaded from memory has none.
long ModuleFlashVersion() {
  const HRSRC found = FindResourceA(instance, MAKEINTRESOURCEA(VS_VERSION_INFO), RT_VERSION);
  const HGLOBAL loaded = found ? LoadResource(instance, found) : nullptr;
  const auto* bytes = static_cast<const BYTE*>(loaded ? LockResource(loaded) : nullptr);
  if (!bytes) return 0;
  const DWORD size = SizeofResource(instance, found);
  for (DWORD at = 0; at + sizeof(VS_FIXEDFILEINFO) <= size; at += 4) {
    const auto* info = reinterpret_cast<const VS_FIXEDFILEINFO*>(bytes + at);
    if (info->dwSignature != kFixedInfoSignature) continue;
    const auto part = [](DWORD half, int shift) { return (half >> shift) & 0xFF; };
    // The major version in bits 16 to 23 and the minor below, as a Flash control answers.
    return static_cast<long>(part(info->dwProductVersionMS, 16) << 16 |
                             part(info->dwProductVersionMS, 0));
  }
  return 0;
}

}  // namespace standin

extern "C" {

// The entry point under the name the linker looks for in a DLL: no C runtime to start.
BOOL WINAPI DllMainCRTStartup(HINSTANCE instance, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) standin::instance = instance;
  return TRUE;
}

__declspec(dllexport) HRESULT WINAPI DllGetClassObject(REFCLSID classId, REFIID id, void** object) {
  if (!object) return E_POINTER;
  *object = nullptr;
  if (classId != flashhost::win32::kShockwaveFlashClassId) return CLASS_E_CLASSNOTAVAILABLE;
  return standin::factory.QueryInterface(id, object);
}

__declspec(dllexport) HRESULT WINAPI DllCanUnloadNow() {
  return standin::outstanding == 0 ? S_OK : S_FALSE;
}

}  // extern "C"
