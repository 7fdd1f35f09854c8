// The Flash hosting component's content provider carrying a 64 MB movie to the player's
// callback, beside memcpy of the same bytes.
//   content_provider_bench [Google Benchmark flags]
//
//   streamed   the callback attached first, the movie written in 64 KB blocks: one
//              notification per block, which the callback copies into the player's buffer
//   buffered   the movie written in 64 KB blocks before the callback comes, then delivered in
//              one notification when it does, which the callback copies likewise
//   memcpy:warm   the movie copied into the player's buffer in one call: the floor of streamed
//   memcpy:fresh  the movie copied into memory allocated for it: the floor of anything that
//                 holds the movie, as buffered does, which pays the kernel's first touch of
//                 every page too
// The player's buffer is allocated and touched beforehand in each. The last lines give the
// bandwidths over memcpy's; the target is at least 0.5. Buffered copies twice, so 0.5 of
// memcpy:warm is its ceiling.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "flashhost/tcontentprovider.h"
#include "run_times.h"

namespace {

constexpr std::size_t kMovieBytes = 64u << 20;
constexpr std::size_t kBlockBytes = 64u << 10;

const std::vector<std::uint8_t>& Movie() {
  static const std::vector<std::uint8_t> movie = [] {
    std::vector<std::uint8_t> bytes(kMovieBytes);
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 31);
    return bytes;
  }();
  return movie;
}

// Copies what it is given to the end of its buffer, as the player keeps a movie's bytes.
class CopyingCallback : public flashhost::BindStatusCallback {
 public:
  explicit CopyingCallback(std::vector<std::uint8_t>& into) : m_into(into) {}

  flashhost::HResult OnStartBinding() override { return flashhost::kSOk; }
  flashhost::HResult OnDataAvailable(std::uint32_t, std::uint32_t size,
                                     flashhost::ByteStream& bytes) override {
    bytes.Read({m_into.data() + m_end, size});
    m_end += size;
    return flashhost::kSOk;
  }
  flashhost::HResult OnStopBinding(flashhost::HResult) override { return flashhost::kSOk; }

 private:
  std::vector<std::uint8_t>& m_into;
  std::size_t m_end = 0;
};

void WriteMovie(flashhost::TContentProviderStream& stream) {
  for (std::size_t offset = 0; offset < Movie().size(); offset += kBlockBytes) {
    stream.Write(Movie().data() + offset, kBlockBytes);
  }
}

void Streamed(benchmark::State& state) {
  std::vector<std::uint8_t> player(kMovieBytes, 1);
  for (auto _ : state) {
    auto [provider, stream] = flashhost::TContentProvider::Create();
    provider->SetCallback(std::make_shared<CopyingCallback>(player));
    WriteMovie(*stream);
    stream.reset();
    benchmark::DoNotOptimize(player.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kMovieBytes));
}

void Buffered(benchmark::State& state) {
  std::vector<std::uint8_t> player(kMovieBytes, 1);
  for (auto _ : state) {
    auto [provider, stream] = flashhost::TContentProvider::Create();
    WriteMovie(*stream);
    stream.reset();
    provider->SetCallback(std::make_shared<CopyingCallback>(player));
    benchmark::DoNotOptimize(player.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kMovieBytes));
}

void MemcpyFresh(benchmark::State& state) {
  for (auto _ : state) {
    auto into = std::make_unique_for_overwrite<std::uint8_t[]>(kMovieBytes);
    std::memcpy(into.get(), Movie().data(), kMovieBytes);
    benchmark::DoNotOptimize(into.get());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kMovieBytes));
}

void MemcpyWarm(benchmark::State& state) {
  std::vector<std::uint8_t> player(kMovieBytes, 1);
  for (auto _ : state) {
    std::memcpy(player.data(), Movie().data(), kMovieBytes);
    benchmark::DoNotOptimize(player.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kMovieBytes));
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  Movie();
  std::printf("Movie: %zu bytes in blocks of %zu\n", kMovieBytes, kBlockBytes);
  benchmark::RegisterBenchmark("streamed", Streamed)->Unit(benchmark::kMillisecond)->UseRealTime();
  benchmark::RegisterBenchmark("buffered", Buffered)->Unit(benchmark::kMillisecond)->UseRealTime();
  benchmark::RegisterBenchmark("memcpy:warm", MemcpyWarm)
      ->Unit(benchmark::kMillisecond)
      ->UseRealTime();
  benchmark::RegisterBenchmark("memcpy:fresh", MemcpyFresh)
      ->Unit(benchmark::kMillisecond)
      ->UseRealTime();
  bench::RunTimes reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const std::pair<const char*, const char*> ratios[] = {
      {"streamed", "memcpy:warm"}, {"buffered", "memcpy:warm"}, {"buffered", "memcpy:fresh"}};
  for (const auto& [name, floor] : ratios) {
    if (reporter.Time(name) > 0 && reporter.Time(floor) > 0) {
      std::printf("%s bandwidth / %s's: %.2f (target: at least 0.5)\n", name, floor,
                  reporter.Time(floor) / reporter.Time(name));
    }
  }
  benchmark::Shutdown();
  return 0;
}
