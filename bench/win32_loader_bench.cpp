// The Flash hosting component's loader on Windows beside the system's: each test module loaded
// and unloaded again and again, by TDLLLoader from bytes in memory (the file read once
// beforehand) and by LoadLibraryA and FreeLibrary from its file. Built by the Windows build,
// run by hand under Wine:
//
//   tools/wine-run.sh build-win64/bin/win32_loader_bench.exe [ROUNDS]
//
// Prints the median and mean time of one load and unload of each, side by side. Both load the
// module's imports with LoadLibraryA (sample.dll imports kernel32.dll, which stays loaded, and
// ordinals.dll, which comes and goes with it) and call its entry point.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <numeric>
#include <string>
#include <vector>

#include "flashhost/tdllloader.h"
#include "flashhost/win32/win32_module_services.h"
#include "win32_modules.h"

namespace {

#ifdef _WIN64
const test::Win32Modules& kModules = test::kWin32ModulesX86_64;
#else
const test::Win32Modules& kModules = test::kWin32ModulesI686;
#endif

std::vector<std::uint8_t> FileBytes(const char* path) {
  std::vector<std::uint8_t> bytes;
  if (std::FILE* file = std::fopen(path, "rb")) {
    std::uint8_t chunk[65536];
    std::size_t read = 0;
    while ((read = std::fread(chunk, 1, sizeof chunk, file)) > 0) {
      bytes.insert(bytes.end(), chunk, chunk + read);
    }
    std::fclose(file);
  }
  return bytes;
}

struct Figure {
  double median = 0;  // microseconds
  double mean = 0;
  bool failed = false;
};

// Times `rounds` runs of `once` after a few unmeasured ones; `once` says whether it worked.
Figure Measure(int rounds, const std::function<bool()>& once) {
  LARGE_INTEGER frequency;
  QueryPerformanceFrequency(&frequency);
  for (int i = 0; i < 20; ++i) {
    if (!once()) return {0, 0, true};
  }
  std::vector<double> times;
  times.reserve(rounds);
  for (int i = 0; i < rounds; ++i) {
    LARGE_INTEGER start, end;
    QueryPerformanceCounter(&start);
    const bool worked = once();
    QueryPerformanceCounter(&end);
    if (!worked) return {0, 0, true};
    times.push_back(1e6 * static_cast<double>(end.QuadPart - start.QuadPart) /
                    static_cast<double>(frequency.QuadPart));
  }
  std::sort(times.begin(), times.end());
  return {times[times.size() / 2], std::accumulate(times.begin(), times.end(), 0.0) / rounds,
          false};
}

std::string Text(const Figure& figure) {
  if (figure.failed) return "failed";
  char text[64];
  std::snprintf(text, sizeof text, "%8.1f / %8.1f", figure.median, figure.mean);
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 2000;
  if (!kModules.built || !SetDllDirectoryA(kModules.directory)) {
    std::fprintf(stderr, "win32_loader_bench: the test modules are missing\n");
    return 1;
  }
  flashhost::win32::Win32ModuleServices services;
  std::printf("one load and unload, microseconds, median / mean of %d\n", rounds);
  std::printf("%-14s %-22s %-22s %s\n", "module", "TDLLLoader (memory)", "LoadLibraryA (file)",
              "median ratio");
  bool failed = false;
  for (const char* path : {kModules.sample, kModules.ordinals}) {
    const std::vector<std::uint8_t> bytes = FileBytes(path);
    const Figure ours = Measure(rounds, [&] {
      flashhost::TDLLLoader loader(services);
      flashhost::MemoryByteStream stream(bytes);
      return loader.Load(stream);
    });
    const Figure system = Measure(rounds, [&] {
      HMODULE module = LoadLibraryA(path);
      return module && FreeLibrary(module);
    });
    const std::string name = std::string(path).substr(std::string(path).find_last_of("/\\") + 1);
    std::printf("%-14s %-22s %-22s %.2f\n", name.c_str(), Text(ours).c_str(), Text(system).c_str(),
                system.failed ? 0.0 : ours.median / system.median);
    failed = failed || ours.failed || system.failed;
  }
  return failed ? 1 : 0;
}
