// The Flash module's wave write hook scaling 16-bit audio to volume 60, beside memcpy of the
// same buffer.
//   wave_scaling_bench [Google Benchmark flags]
//
//   scale:16-bit@60/small   ScaleWaveBuffer over one buffer of 0.1 s of 44.1 kHz 16-bit stereo
//                           (17,640 bytes, which stays in the first-level cache)
//   memcpy/small            memcpy of a buffer of that size into another, both touched beforehand
//   scale:16-bit@60/large   the same over 64 MiB, beyond the last-level cache (4 MiB would still
//                           fit one of 32 MiB): both are bound by memory
//   memcpy/large            memcpy of 64 MiB
// The last lines give the scaling's bandwidth over memcpy's for each size (target: at least
// 0.5); the allocations the scaling made are its counter (target: none).
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "flashhost/wave_scaling.h"
#include "run_times.h"

namespace {

std::atomic<long> g_allocations = 0;

constexpr std::size_t kSmallBytes = 4410 * 2 * 2;
constexpr std::size_t kLargeBytes = std::size_t{64} << 20;

std::vector<std::uint8_t> Tone(std::size_t size) {
  std::vector<std::uint8_t> bytes(size);
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 37);
  return bytes;
}

void Scale(benchmark::State& state, std::size_t size) {
  std::vector<std::uint8_t> buffer = Tone(size);
  const long before = g_allocations;
  for (auto _ : state) {
    flashhost::ScaleWaveBuffer(buffer, 2, 60, true);
    benchmark::DoNotOptimize(buffer.data());
    benchmark::ClobberMemory();
  }
  state.counters["allocations"] = static_cast<double>(g_allocations - before);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * size));
}

void Memcpy(benchmark::State& state, std::size_t size) {
  const std::vector<std::uint8_t> from = Tone(size);
  std::vector<std::uint8_t> into(size, 1);
  for (auto _ : state) {
    std::memcpy(into.data(), from.data(), size);
    benchmark::DoNotOptimize(into.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * size));
}

}  // namespace

// Counts every allocation of the process, so that one inside the scaling shows.
void* operator new(std::size_t size) {
  ++g_allocations;
  if (void* memory = std::malloc(size ? size : 1)) return memory;
  throw std::bad_alloc();
}
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  const struct {
    const char* name;
    const char* what;
    std::size_t bytes;
  } sizes[] = {{"small", "in the first-level cache", kSmallBytes},
               {"large", "beyond the last-level cache", kLargeBytes}};
  for (const auto& size : sizes) {
    std::printf("Buffer %s: %zu bytes of 16-bit samples, %s\n", size.name, size.bytes, size.what);
    const std::string suffix = std::string("/") + size.name;
    benchmark::RegisterBenchmark(("scale:16-bit@60" + suffix).c_str(), Scale, size.bytes)
        ->UseRealTime();
    benchmark::RegisterBenchmark(("memcpy" + suffix).c_str(), Memcpy, size.bytes)->UseRealTime();
  }
  bench::RunTimes reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  for (const auto& size : sizes) {
    const std::string suffix = std::string("/") + size.name;
    const double scale = reporter.Time("scale:16-bit@60" + suffix);
    if (scale > 0) {
      std::printf(
          "%s buffer (%s): scale bandwidth / memcpy bandwidth: %.2f (target: at least "
          "0.5)\n",
          size.name, size.what, reporter.Time("memcpy" + suffix) / scale);
    }
  }
  benchmark::Shutdown();
  return 0;
}
