/*
 * Answers the component's locale queries with the Windows thread, system-default and user-default
 * LCIDs, as 32-bit numbers.
 */
#include "flashhost/win32/win32_locales.h"

#include <windows.h>

namespace flashhost::win32 {

std::uint32_t Win32Locales::ThreadLocale() const { return GetThreadLocale(); }

std::uint32_t Win32Locales::SystemDefaultLocale() const { return GetSystemDefaultLCID(); }

std::uint32_t Win32Locales::UserDefaultLocale() const { return GetUserDefaultLCID(); }

}  // namespace flashhost::win32
