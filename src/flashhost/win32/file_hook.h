#pragma once

#include <windows.h>

#include <string>

#include "flashhost/tcontentmanager.h"

namespace flashhost::win32 {

/// The Flash module's CreateFileA: a fake path of a live control opens the file under the
/// control's base (or the current directory), as a wide path; anything else, and a rewritten
/// path that does not open, opens `fileName` as passed, through CreateFileA with every argument
/// unchanged.
HANDLE CreateFileHook(TContentManager& manager, LPCSTR fileName, DWORD access, DWORD shareMode,
                      LPSECURITY_ATTRIBUTES security, DWORD creation, DWORD flags,
                      HANDLE templateFile);

/// The process's current directory (UTF-8), the base of a control that has none.
std::string CurrentDirectory();

}  // namespace flashhost::win32
