#pragma once

#include "flashhost/pe_resources.h"

namespace flashhost::win32 {

/// The locales of Windows, read when asked: the calling thread's, the system's default and the
/// user's default.
class Win32Locales final : public Locales {
 public:
  std::uint32_t ThreadLocale() const override;
  std::uint32_t SystemDefaultLocale() const override;
  std::uint32_t UserDefaultLocale() const override;
};

}  // namespace flashhost::win32
