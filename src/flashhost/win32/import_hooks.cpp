/*
 * Replaces system calls the loaded Flash module imports, routing each through the process's
 * FlashHostComponent. Window classes the module registers are renamed by module number and tied to
 * the host instance. Window creation looks the new name up in the same ClassNames map, so
 * RegisterClassHook must run before CreateWindowHook can find a class. Cursors and menus are read
 * by parsing the module's image in memory, found through ImageAtInstance. File and URL-moniker
 * requests go to the content manager when there is one, and wave output is reported to the
 * component while its lock is held.
 */
#include "flashhost/win32/import_hooks.h"

#include <string>

#include "flashhost/pe_headers.h"
#include "flashhost/pe_resources.h"
#include "flashhost/win32/file_hook.h"
#include "flashhost/win32/tmymoniker.h"
#include "flashhost/win32/win32_locales.h"

// The headers of the module this code is linked into, placed by the linker.
extern "C" IMAGE_DOS_HEADER __ImageBase;

namespace flashhost::win32 {

namespace {

// The format version the system's own cursor loading gives CreateIconFromResource.
constexpr DWORD kCursorFormatVersion = 0x00030000;

bool Readable(const MEMORY_BASIC_INFORMATION& region) {
  constexpr DWORD kReadable = PAGE_READONLY | PAGE_READWRITE | PAGE_WRITECOPY | PAGE_EXECUTE_READ |
                              PAGE_EXECUTE_READWRITE | PAGE_EXECUTE_WRITECOPY;
  // Committed, with a readable protection, and not a guard page, whose first touch would raise an
  // exception.
  return region.State == MEM_COMMIT && (region.Protect & kReadable) != 0 &&
         (region.Protect & PAGE_GUARD) == 0;
}

// A resource name as the module passes it: a number, or 8-bit text compared as text.
ResourceId ResourceName(LPCSTR name) {
  // An integer name is zero in all but the low 16 bits, which hold the resource number.
  if (IS_INTRESOURCE(name)) {
    return ResourceId(static_cast<std::uint16_t>(reinterpret_cast<std::uintptr_t>(name)));
  }
  const int length = MultiByteToWideChar(CP_ACP, 0, name, -1, nullptr, 0);
  // Empty text, or text that does not convert, becomes an id with an empty name.
  if (length <= 1) return ResourceId(std::u16string());
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  MultiByteToWideChar(CP_ACP, 0, name, -1, wide.data(), length);
  wide.resize(static_cast<std::size_t>(length) - 1);
  return ResourceId(std::u16string(wide.begin(), wide.end()));
}

bool FindResourceAt(HINSTANCE instance, std::uint16_t type, const ResourceId& name,
                    std::span<const std::uint8_t>* data) {
  const std::span<const std::uint8_t> image = ImageAtInstance(instance);
  // Fails for an instance with no readable image, a name found in no language, or a resource with
  // no bytes.
  return !image.empty() && FindImageResourceAnyLanguage(image, type, name, Win32Locales(), data) &&
         !data->empty();
}

}  // namespace

// The linker places __ImageBase at this module's load address, which is its HINSTANCE.
HINSTANCE HostInstance() { return reinterpret_cast<HINSTANCE>(&__ImageBase); }

std::span<const std::uint8_t> ImageAtInstance(HINSTANCE instance) {
  if (!instance) return {};
  const auto* base = reinterpret_cast<const std::uint8_t*>(instance);
  // The readable memory of the allocation that starts at the instance, region by region.
  std::size_t readable = 0;
  MEMORY_BASIC_INFORMATION region{};
  // Each query reports the region at base + readable, and readable then moves to that region's
  // end. The loop stops at kMaxImageSize, at memory of another allocation, or at a page that
  // cannot be read. Example: a readable 0x1000 header region followed by a 0x5000 region gives
  // readable = 0x6000.
  while (readable < kMaxImageSize &&
         VirtualQuery(base + readable, &region, sizeof region) == sizeof region &&
         region.AllocationBase == instance && Readable(region)) {
    readable = static_cast<std::size_t>(static_cast<const std::uint8_t*>(region.BaseAddress) +
                                        region.RegionSize - base);
  }
  PeHeaders headers;
  // The image's own size must fit in what was found readable: in that example sizeOfImage 0x6000
  // gives 0x6000 bytes, while 0x8000 gives an empty span.
  if (!ReadPeHeaders({base, readable}, &headers) || headers.sizeOfImage > readable) return {};
  return {base, headers.sizeOfImage};
}

ATOM RegisterClassHook(FlashHostComponent& component, HINSTANCE host,
                       const WNDCLASSEXA* description) {
  TMapString2String* classNames = component.ClassNames();
  // With no class map or no description, the call goes to the system unchanged, the module's
  // instance included.
  if (!classNames || !description) return RegisterClassExA(description);
  WNDCLASSEXA copy = *description;
  // Every class is registered under the host instance, whatever instance the module named.
  copy.hInstance = host;
  // An atom is a name already; there is no text to make a new one of.
  if (IS_INTRESOURCE(description->lpszClassName)) return RegisterClassExA(&copy);
  const std::string renamed =
      RenamedWindowClass(description->lpszClassName, component.ModuleNumber());
  copy.lpszClassName = renamed.c_str();
  // Recorded under the old name so CreateWindowHook can map the module's name to the registered
  // one.
  classNames->Set(description->lpszClassName, renamed);
  // A class left from an earlier load of the module would make the registration fail.
  UnregisterClassA(renamed.c_str(), host);
  return RegisterClassExA(&copy);
}

HWND CreateWindowHook(FlashHostComponent& component, HINSTANCE host, DWORD exStyle,
                      LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int width,
                      int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID parameter) {
  const TMapString2String* classNames = component.ClassNames();
  if (!classNames) {
    return CreateWindowExA(exStyle, className, windowName, style, x, y, width, height, parent, menu,
                           instance, parameter);
  }
  std::string renamed;
  // Atoms and names the map lacks keep their class name; only the instance changes below.
  if (!IS_INTRESOURCE(className) && classNames->Get(className, &renamed)) {
    className = renamed.c_str();
  }
  // The host instance is passed whether or not the name was found, matching where
  // RegisterClassHook registered.
  return CreateWindowExA(exStyle, className, windowName, style, x, y, width, height, parent, menu,
                         host, parameter);
}

HCURSOR LoadCursorHook(HINSTANCE instance, LPCSTR name) {
  // A null instance asks for a system cursor, which the system loads itself.
  if (!instance) return LoadCursorA(nullptr, name);
  std::span<const std::uint8_t> group;
  if (!FindResourceAt(instance, kResourceTypeGroupCursor, ResourceName(name), &group)) {
    // A cursor missing from the module gives null; there is no fallback to the system.
    return nullptr;
  }
  // FALSE asks for a cursor, and the group directory yields the resource number of the image that
  // best fits the display; it must fit a 16-bit id.
  const int id = LookupIconIdFromDirectory(const_cast<PBYTE>(group.data()), FALSE);
  if (id <= 0 || id > 0xFFFF) return nullptr;
  std::span<const std::uint8_t> cursor;
  if (!FindResourceAt(instance, kResourceTypeCursor, static_cast<std::uint16_t>(id), &cursor)) {
    return nullptr;
  }
  // Created from the cursor bytes in place; FALSE marks them as a cursor rather than an icon.
  return CreateIconFromResource(const_cast<PBYTE>(cursor.data()), static_cast<DWORD>(cursor.size()),
                                FALSE, kCursorFormatVersion);
}

HMENU LoadMenuHook(HINSTANCE instance, LPCSTR name) {
  std::span<const std::uint8_t> menu;
  // A null instance finds no image, so it returns null rather than a system menu.
  if (!FindResourceAt(instance, kResourceTypeMenu, ResourceName(name), &menu)) return nullptr;
  return LoadMenuIndirectA(menu.data());
}

BOOL FlushInstructionCacheHook(HANDLE process, LPCVOID address, SIZE_T size) {
  // Code the module writes at run time goes where it likes; it must be able to run there.
  DWORD previous = 0;
  // The protection stays changed after the flush.
  VirtualProtect(const_cast<LPVOID>(address), size, PAGE_EXECUTE_READWRITE, &previous);
  return FlushInstructionCache(process, address, size);
}

MMRESULT WaveOutOpenHook(FlashHostComponent& component, LPHWAVEOUT device, UINT deviceId,
                         LPCWAVEFORMATEX format, DWORD_PTR callback, DWORD_PTR instance,
                         DWORD flags) {
  // Both wave hooks hold the LockWaveOutput result for their whole body, so an open and its
  // report, or a buffer's preparation and its write, are not split by the other hook.
  const auto lock = component.LockWaveOutput();
  const MMRESULT result = waveOutOpen(device, deviceId, format, callback, instance, flags);
  // Reported only for a successful open with a device handle and a format, since the bit depth
  // comes from the format.
  if (result == MMSYSERR_NOERROR && device && *device && format) {
    component.WaveOutputOpened(reinterpret_cast<std::uintptr_t>(*device), format->wBitsPerSample);
  }
  return result;
}

MMRESULT WaveOutWriteHook(FlashHostComponent& component, HWAVEOUT device, LPWAVEHDR header,
                          UINT headerSize) {
  const auto lock = component.LockWaveOutput();
  if (header && header->lpData) {
    // The component sees the buffer before waveOutWrite hands it to the device, so anything it
    // changes is what plays.
    component.PrepareWaveWrite(
        reinterpret_cast<std::uintptr_t>(device),
        {reinterpret_cast<std::uint8_t*>(header->lpData), header->dwBufferLength});
  }
  return waveOutWrite(device, header, headerSize);
}

HANDLE CreateFileHook(FlashHostComponent& component, LPCSTR fileName, DWORD access, DWORD shareMode,
                      LPSECURITY_ATTRIBUTES security, DWORD creation, DWORD flags,
                      HANDLE templateFile) {
  // Without a content manager the name goes to CreateFileA untouched.
  if (TContentManager* manager = component.ContentManager()) {
    return CreateFileHook(*manager, fileName, access, shareMode, security, creation, flags,
                          templateFile);
  }
  return CreateFileA(fileName, access, shareMode, security, creation, flags, templateFile);
}

HRESULT CreateURLMonikerHook(FlashHostComponent& component, IMoniker* context, LPCWSTR url,
                             IMoniker** moniker) {
  if (TContentManager* manager = component.ContentManager()) {
    return CreateURLMonikerHook(*manager, context, url, moniker);
  }
  return CreateURLMoniker(context, url, moniker);
}

HRESULT WINAPI HookedCreateURLMoniker(IMoniker* context, LPCWSTR url, IMoniker** moniker) {
  // Each WINAPI entry has the system function's signature and binds the process-wide component, so
  // it can stand in for the import it replaces.
  return CreateURLMonikerHook(FlashHostComponent::Process(), context, url, moniker);
}

ATOM WINAPI HookedRegisterClassExA(const WNDCLASSEXA* description) {
  return RegisterClassHook(FlashHostComponent::Process(), HostInstance(), description);
}

HWND WINAPI HookedCreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style,
                                  int x, int y, int width, int height, HWND parent, HMENU menu,
                                  HINSTANCE instance, LPVOID parameter) {
  // The instance the module passed is forwarded, but CreateWindowHook replaces it with the host's
  // when a class map exists.
  return CreateWindowHook(FlashHostComponent::Process(), HostInstance(), exStyle, className,
                          windowName, style, x, y, width, height, parent, menu, instance,
                          parameter);
}

HCURSOR WINAPI HookedLoadCursorA(HINSTANCE instance, LPCSTR name) {
  return LoadCursorHook(instance, name);
}

HMENU WINAPI HookedLoadMenuA(HINSTANCE instance, LPCSTR name) {
  return LoadMenuHook(instance, name);
}

MMRESULT WINAPI HookedWaveOutWrite(HWAVEOUT device, LPWAVEHDR header, UINT headerSize) {
  return WaveOutWriteHook(FlashHostComponent::Process(), device, header, headerSize);
}

MMRESULT WINAPI HookedWaveOutOpen(LPHWAVEOUT device, UINT deviceId, LPCWAVEFORMATEX format,
                                  DWORD_PTR callback, DWORD_PTR instance, DWORD flags) {
  return WaveOutOpenHook(FlashHostComponent::Process(), device, deviceId, format, callback,
                         instance, flags);
}

BOOL WINAPI HookedFlushInstructionCache(HANDLE process, LPCVOID address, SIZE_T size) {
  return FlushInstructionCacheHook(process, address, size);
}

HANDLE WINAPI HookedCreateFileA(LPCSTR fileName, DWORD access, DWORD shareMode,
                                LPSECURITY_ATTRIBUTES security, DWORD creation, DWORD flags,
                                HANDLE templateFile) {
  // File opens take the same route as the moniker hook: the component's content manager first,
  // then CreateFileA.
  return CreateFileHook(FlashHostComponent::Process(), fileName, access, shareMode, security,
                        creation, flags, templateFile);
}

}  // namespace flashhost::win32
