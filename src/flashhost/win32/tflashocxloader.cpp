/*
 * Decides, for each import of the Flash module, whether it binds to a hook from import_hooks.h. A
 * fixed table pairs nine export names with the hooks' addresses, and InterceptImport looks the
 * import's name up in it. The static_asserts stop the build when a hook's type differs from the
 * system function it stands in for.
 */
#include "flashhost/win32/tflashocxloader.h"

#include <string_view>
#include <type_traits>

#include "flashhost/win32/import_hooks.h"

namespace flashhost::win32 {

namespace {

// An exact export name, letter case included, and the address of the function that replaces it.
struct Replacement {
  std::string_view name;
  const void* address;
};

// Each replaces the function of its name with the same calling convention and arguments.
const Replacement kReplacements[] = {
    {"CreateURLMoniker", reinterpret_cast<const void*>(&HookedCreateURLMoniker)},
    {"RegisterClassExA", reinterpret_cast<const void*>(&HookedRegisterClassExA)},
    {"CreateWindowExA", reinterpret_cast<const void*>(&HookedCreateWindowExA)},
    {"LoadCursorA", reinterpret_cast<const void*>(&HookedLoadCursorA)},
    {"LoadMenuA", reinterpret_cast<const void*>(&HookedLoadMenuA)},
    {"waveOutWrite", reinterpret_cast<const void*>(&HookedWaveOutWrite)},
    {"waveOutOpen", reinterpret_cast<const void*>(&HookedWaveOutOpen)},
    {"FlushInstructionCache", reinterpret_cast<const void*>(&HookedFlushInstructionCache)},
    {"CreateFileA", reinterpret_cast<const void*>(&HookedCreateFileA)},
};

// The replacements must have the types of the functions they stand for.
static_assert(std::is_same_v<decltype(&HookedCreateURLMoniker), decltype(&CreateURLMoniker)>);
static_assert(std::is_same_v<decltype(&HookedRegisterClassExA), decltype(&RegisterClassExA)>);
static_assert(std::is_same_v<decltype(&HookedCreateWindowExA), decltype(&CreateWindowExA)>);
static_assert(std::is_same_v<decltype(&HookedLoadCursorA), decltype(&LoadCursorA)>);
static_assert(std::is_same_v<decltype(&HookedLoadMenuA), decltype(&LoadMenuA)>);
static_assert(std::is_same_v<decltype(&HookedWaveOutWrite), decltype(&waveOutWrite)>);
static_assert(std::is_same_v<decltype(&HookedWaveOutOpen), decltype(&waveOutOpen)>);
static_assert(
    std::is_same_v<decltype(&HookedFlushInstructionCache), decltype(&FlushInstructionCache)>);
static_assert(std::is_same_v<decltype(&HookedCreateFileA), decltype(&CreateFileA)>);

}  // namespace

std::optional<std::uint64_t> TFlashOCXLoader::InterceptImport(const std::string&,
                                                              const ImportedProcedure& procedure) {
  // An import by ordinal has no name to compare, so it always binds to the library's own export.
  if (procedure.ordinal) return std::nullopt;
  // The library name is ignored: a matching name from any library gets the replacement.
  for (const Replacement& replacement : kReplacements) {
    if (procedure.name == replacement.name) {
      // A nullopt result lets the loader bind the real export; a value is the hook's address,
      // widened to 64 bits.
      return reinterpret_cast<std::uintptr_t>(replacement.address);
    }
  }
  return std::nullopt;
}

}  // namespace flashhost::win32
