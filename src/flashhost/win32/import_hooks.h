#pragma once

#include <windows.h>
// After windows.h, whose types it uses.
#include <mmsystem.h>
#include <urlmon.h>

#include <span>

#include "flashhost/flash_host_component.h"

// What the Flash module mapped from memory gets in place of nine of its imports
// (TFlashOCXLoader binds them). The system does not know the module: window classes under its
// instance, resources in its image, its files and URLs would not work through the system's own
// functions.
//
// Each replacement has the calling convention and arguments of the function it replaces, and
// fails as that function fails; none raises or shows anything. It works on the process's
// component (FlashHostComponent::Process()) and on the instance of the module that holds the
// component; the forms below that take them are the same work, for the tests. A hook whose
// component objects do not exist yet (the module's entry point runs while start-up creates the
// provider) calls the function it replaces unchanged.
namespace flashhost::win32 {

/// The instance of the module (executable or library) this code is part of.
HINSTANCE HostInstance();

/// Registers the module's window class under `host` as RenamedWindowClass(requested name,
/// module number), after unregistering a stale class of that name, and maps the requested name
/// to it. A class named by an atom keeps its atom, under `host`, unmapped.
ATOM RegisterClassHook(FlashHostComponent& component, HINSTANCE host,
                       const WNDCLASSEXA* description);
/// CreateWindowExA under `host`, with the name the requested class was registered under; an
/// atom, or a name the map does not hold, passes unchanged.
HWND CreateWindowHook(FlashHostComponent& component, HINSTANCE host, DWORD exStyle,
                      LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int width,
                      int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID parameter);
/// A system cursor for an empty instance; otherwise the best fitting cursor of the group
/// `name` in the image mapped at `instance`, or nullptr.
HCURSOR LoadCursorHook(HINSTANCE instance, LPCSTR name);
/// The menu `name` of the image mapped at `instance`, or nullptr; never the system's.
HMENU LoadMenuHook(HINSTANCE instance, LPCSTR name);
/// Makes the range executable (whether that works or not), then flushes.
BOOL FlushInstructionCacheHook(HANDLE process, LPCVOID address, SIZE_T size);
/// waveOutOpen under the component lock, keeping the bytes per sample of an opened device.
MMRESULT WaveOutOpenHook(FlashHostComponent& component, LPHWAVEOUT device, UINT deviceId,
                         LPCWAVEFORMATEX format, DWORD_PTR callback, DWORD_PTR instance,
                         DWORD flags);
/// waveOutWrite under the component lock, the buffer scaled to the volume or silenced first.
MMRESULT WaveOutWriteHook(FlashHostComponent& component, HWAVEOUT device, LPWAVEHDR header,
                          UINT headerSize);
/// The content manager's CreateFileHook.
HANDLE CreateFileHook(FlashHostComponent& component, LPCSTR fileName, DWORD access, DWORD shareMode,
                      LPSECURITY_ATTRIBUTES security, DWORD creation, DWORD flags,
                      HANDLE templateFile);
/// The content manager's CreateURLMonikerHook.
HRESULT CreateURLMonikerHook(FlashHostComponent& component, IMoniker* context, LPCWSTR url,
                             IMoniker** moniker);

/// The mapped image whose headers lie at `instance`: as far as its SizeOfImage says, when its
/// headers read and that much memory is readable there; empty otherwise.
std::span<const std::uint8_t> ImageAtInstance(HINSTANCE instance);

// The replacements themselves, on the process's component and this module's instance.
HRESULT WINAPI HookedCreateURLMoniker(IMoniker* context, LPCWSTR url, IMoniker** moniker);
ATOM WINAPI HookedRegisterClassExA(const WNDCLASSEXA* description);
HWND WINAPI HookedCreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style,
                                  int x, int y, int width, int height, HWND parent, HMENU menu,
                                  HINSTANCE instance, LPVOID parameter);
HCURSOR WINAPI HookedLoadCursorA(HINSTANCE instance, LPCSTR name);
HMENU WINAPI HookedLoadMenuA(HINSTANCE instance, LPCSTR name);
MMRESULT WINAPI HookedWaveOutWrite(HWAVEOUT device, LPWAVEHDR header, UINT headerSize);
MMRESULT WINAPI HookedWaveOutOpen(LPHWAVEOUT device, UINT deviceId, LPCWAVEFORMATEX format,
                                  DWORD_PTR callback, DWORD_PTR instance, DWORD flags);
BOOL WINAPI HookedFlushInstructionCache(HANDLE process, LPCVOID address, SIZE_T size);
HANDLE WINAPI HookedCreateFileA(LPCSTR fileName, DWORD access, DWORD shareMode,
                                LPSECURITY_ATTRIBUTES security, DWORD creation, DWORD flags,
                                HANDLE templateFile);

}  // namespace flashhost::win32
