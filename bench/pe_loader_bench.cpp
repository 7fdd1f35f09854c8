// The Flash hosting component's loader mapping a large module, beside memcpy of its bytes.
//   pe_loader_bench [Google Benchmark flags]
//
//   map              a 32 MB PE32 image with 200,000 base relocations, from a memory stream to
//                    mapped, relocated for another address, and unloaded: the stream read whole,
//                    headers checked, sections copied into zeroed memory, relocations applied
//   memcpy:fresh     memcpy of the same bytes into memory allocated for it, as the image's is
//   memcpy:warm      memcpy into a buffer allocated and touched beforehand: the bare copy
// The last lines give map's time over each memcpy's; the target is at most 3 times memcpy.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "flashhost/inert_module_services.h"
#include "flashhost/tdllloader.h"
#include "pe_image_writer.h"
#include "run_times.h"

namespace {

constexpr std::size_t kImageBytes = 32u << 20;
constexpr int kRelocations = 200000;

// Code filled with an absolute address every kImageBytes / kRelocations bytes.
std::vector<std::uint8_t> LargeImage() {
  test::PeImageWriter writer(flashhost::PeKind::Pe32);
  const std::size_t step = kImageBytes / kRelocations - 4;
  const std::vector<std::uint8_t> filler(step, 0x90);
  for (int i = 0; i < kRelocations; ++i) {
    writer.AddCode(filler);
    writer.AddAddress(test::PeImageWriter::kCodeRva + static_cast<std::uint32_t>(i));
  }
  return writer.Build().bytes;
}

const std::vector<std::uint8_t>& Image() {
  static const std::vector<std::uint8_t> image = LargeImage();
  return image;
}

void Map(benchmark::State& state) {
  for (auto _ : state) {
    flashhost::InertModuleServices services(0x20000000);
    flashhost::TDLLLoader loader(services);
    flashhost::MemoryByteStream stream(Image());
    flashhost::Error error;
    if (!loader.Load(stream, &error)) {
      state.SkipWithError(error.message().c_str());
      return;
    }
    benchmark::DoNotOptimize(loader.Image().data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * Image().size()));
}

void MemcpyFresh(benchmark::State& state) {
  for (auto _ : state) {
    void* into = std::calloc(Image().size(), 1);
    std::memcpy(into, Image().data(), Image().size());
    benchmark::DoNotOptimize(into);
    std::free(into);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * Image().size()));
}

void MemcpyWarm(benchmark::State& state) {
  std::vector<std::uint8_t> into(Image().size(), 1);
  for (auto _ : state) {
    std::memcpy(into.data(), Image().data(), Image().size());
    benchmark::DoNotOptimize(into.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * Image().size()));
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  std::printf("Image: %zu bytes, %d relocations\n", Image().size(), kRelocations);
  benchmark::RegisterBenchmark("map", Map)->Unit(benchmark::kMillisecond)->UseRealTime();
  benchmark::RegisterBenchmark("memcpy:fresh", MemcpyFresh)
      ->Unit(benchmark::kMillisecond)
      ->UseRealTime();
  benchmark::RegisterBenchmark("memcpy:warm", MemcpyWarm)
      ->Unit(benchmark::kMillisecond)
      ->UseRealTime();
  bench::RunTimes reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  for (const char* floor : {"memcpy:fresh", "memcpy:warm"}) {
    if (reporter.Time(floor) > 0) {
      std::printf("map / %s: %.2f (target: at most 3)\n", floor,
                  reporter.Time("map") / reporter.Time(floor));
    }
  }
  benchmark::Shutdown();
  return 0;
}
