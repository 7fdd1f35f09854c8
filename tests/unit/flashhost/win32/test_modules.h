#pragma once

#include <windows.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "win32_modules.h"

// The test modules as the Windows tests use them: this program's own machine's and the other
// machine's, their bytes, and what sample.dll's entry point recorded.
namespace test {

inline const Win32Modules& OwnMachineModules() {
#ifdef _WIN64
  return kWin32ModulesX86_64;
#else
  return kWin32ModulesI686;
#endif
}

inline const Win32Modules& OtherMachineModules() {
#ifdef _WIN64
  return kWin32ModulesI686;
#else
  return kWin32ModulesX86_64;
#endif
}

inline std::vector<std::uint8_t> FileBytes(const char* path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

/// The events sample.dll's entry point recorded in this process: "attach", "attach detach" ...
inline std::string SampleEvents() {
  char events[256];
  const DWORD length = GetEnvironmentVariableA(VORN_SAMPLE_EVENTS_VARIABLE, events, sizeof events);
  return length < sizeof events ? std::string(events, length) : "(too long)";
}

}  // namespace test
