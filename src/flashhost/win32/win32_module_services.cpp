/*
 * Runs a PE module that was mapped by hand in this process. It gives the loader one block for the
 * image, which the image runs from, and rejects machines other than the process's own. It resolves
 * imports through libraries the system loads, then calls the entry point and the class-object
 * export directly.
 */
#include "flashhost/win32/win32_module_services.h"

#include <unknwn.h>
#include <windows.h>

#include "flashhost/pe_bytes.h"
#include "flashhost/win32/com_guid.h"
#include "flashhost/win32/win32_text.h"

namespace flashhost::win32 {

namespace {

// CallEntryPoint casts EntryReason straight to DWORD, so these values must equal the system's
// DLL_PROCESS_* codes; if they differ, the build stops.
static_assert(static_cast<DWORD>(EntryReason::ProcessAttach) == DLL_PROCESS_ATTACH);
static_assert(static_cast<DWORD>(EntryReason::ProcessDetach) == DLL_PROCESS_DETACH);

#ifdef _WIN64
// Chosen by the build: a 64-bit build accepts only AMD64 images, a 32-bit one only i386 ones.
constexpr std::uint16_t kOwnMachine = kMachineAmd64;
constexpr const char* kOwnMachineName = "x86-64";
#else
constexpr std::uint16_t kOwnMachine = kMachineI386;
constexpr const char* kOwnMachineName = "x86";
#endif

using DllEntryPoint = BOOL(WINAPI*)(HINSTANCE, DWORD, LPVOID);
using DllGetClassObjectFunction = HRESULT(STDAPICALLTYPE*)(REFCLSID, REFIID, LPVOID*);

}  // namespace

std::uint8_t* Win32ModuleServices::AllocateImage(std::size_t size, Error* error) {
  // Wherever the system places it (the relocations follow), committed and zeroed. The pages
  // stay readable, writable and executable for the module's whole life, sections alike: the
  // module may write code into its own sections at run time, and it was made to run so.
  void* image = VirtualAlloc(nullptr, size, MEM_COMMIT | MEM_RESERVE, PAGE_EXECUTE_READWRITE);
  // On failure the result is null and *error says why.
  if (!image) {
    Error::Set(error, "cannot allocate " + std::to_string(size) +
                          " bytes for the image: " + SystemErrorText(GetLastError()));
  }
  return static_cast<std::uint8_t*>(image);
}

// MEM_RELEASE needs size 0 and the base VirtualAlloc returned, so the size argument goes unused.
void Win32ModuleServices::ReleaseImage(std::uint8_t* image, std::size_t) {
  VirtualFree(image, 0, MEM_RELEASE);
}

// The preferred image base is ignored: relocations are applied against the address the block
// actually got.
std::uint64_t Win32ModuleServices::RelocationBase(const std::uint8_t* image, std::uint64_t) {
  return reinterpret_cast<std::uintptr_t>(image);
}

bool Win32ModuleServices::CanRun(const PeHeaders& headers, Error* error) {
  if (headers.machine == kOwnMachine) return true;
  return Error::Set(error, "the module's machine " + Hex(headers.machine) + " cannot run in this " +
                               kOwnMachineName + " process");
}

LibraryHandle Win32ModuleServices::OpenLibrary(const std::string& name) {
  return LoadLibraryA(name.c_str());
}

void Win32ModuleServices::CloseLibrary(LibraryHandle library) {
  FreeLibrary(static_cast<HMODULE>(library));
}

// An ordinal, when present, goes through MAKEINTRESOURCEA, so the lookup is by number and the name
// is unused. Otherwise the name, copied into a std::string, is passed null-terminated. A missing
// export gives 0.
std::uint64_t Win32ModuleServices::FindProcedure(LibraryHandle library,
                                                 const ImportedProcedure& procedure) {
  const std::string name(procedure.name);
  const FARPROC address =
      GetProcAddress(static_cast<HMODULE>(library),
                     procedure.ordinal ? MAKEINTRESOURCEA(*procedure.ordinal) : name.c_str());
  return reinterpret_cast<std::uintptr_t>(address);
}

bool Win32ModuleServices::CallEntryPoint(std::uint8_t* image, std::uint32_t entryRva,
                                         EntryReason reason) {
  // The entry point lies at its RVA from the image start; the image's address stands as the
  // instance handle.
  const auto entry = reinterpret_cast<DllEntryPoint>(image + entryRva);
  return entry(reinterpret_cast<HINSTANCE>(image), static_cast<DWORD>(reason), nullptr) != FALSE;
}

HResult Win32ModuleServices::CreateFromClassObject(void* classObjectEntry, const Guid& classId,
                                                   const Guid& interfaceId, void** object) {
  const auto getClassObject = reinterpret_cast<DllGetClassObjectFunction>(classObjectEntry);
  const GUID classGuid = ToGuid(classId);
  const GUID factoryGuid = ToGuid(kClassFactoryId);
  IClassFactory* factory = nullptr;
  // A failing HRESULT and a null factory both give kEFail, and there is nothing to release then.
  if (getClassObject(classGuid, factoryGuid, reinterpret_cast<void**>(&factory)) != S_OK ||
      !factory) {
    return kEFail;
  }
  // Its answer is not passed on: the caller sees from *object whether there is an object.
  factory->CreateInstance(nullptr, ToGuid(interfaceId), object);
  factory->Release();
  return kSOk;
}

}  // namespace flashhost::win32
