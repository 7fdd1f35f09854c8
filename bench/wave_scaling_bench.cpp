// The Flash module's wave write hook scaling 16-bit audio to volume 60, beside memcpy of the
// same buffer.
//   wave_scaling_bench [Google Benchmark flags]
//
//   scale:16-bit@60   ScaleWaveBuffer over one buffer of 0.1 s of 44.1 kHz 16-bit stereo
//   memcpy            memcpy of a buffer of that size into another, both touched beforehand
// The last lines give the scaling's bandwidth over memcpy's (target: at least 0.5) and the
// allocations the scaling made (target: none).
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "flashhost/wave_scaling.h"
#include "run_times.h"

namespace {

std::atomic<long> g_allocations = 0;

constexpr std::size_t kBufferBytes = 4410 * 2 * 2;

std::vector<std::uint8_t> Tone() {
  std::vector<std::uint8_t> bytes(kBufferBytes);
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 37);
  return bytes;
}

void Scale(benchmark::State& state) {
  std::vector<std::uint8_t> buffer = Tone();
  const long before = g_allocations;
  for (auto _ : state) {
    flashhost::ScaleWaveBuffer(buffer, 2, 60, true);
    benchmark::DoNotOptimize(buffer.data());
    benchmark::ClobberMemory();
  }
  state.counters["allocations"] = static_cast<double>(g_allocations - before);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kBufferBytes));
}

void Memcpy(benchmark::State& state) {
  const std::vector<std::uint8_t> from = Tone();
  std::vector<std::uint8_t> into(kBufferBytes, 1);
  for (auto _ : state) {
    std::memcpy(into.data(), from.data(), kBufferBytes);
    benchmark::DoNotOptimize(into.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kBufferBytes));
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
  std::printf("Buffer: %zu bytes of 16-bit samples\n", kBufferBytes);
  benchmark::RegisterBenchmark("scale:16-bit@60", Scale)->UseRealTime();
  benchmark::RegisterBenchmark("memcpy", Memcpy)->UseRealTime();
  bench::RunTimes reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  if (reporter.Time("scale:16-bit@60") > 0) {
    std::printf("scale bandwidth / memcpy bandwidth: %.2f (target: at least 0.5)\n",
                reporter.Time("memcpy") / reporter.Time("scale:16-bit@60"));
  }
  benchmark::Shutdown();
  return 0;
}
