#include "flashhost/wave_scaling.h"

#include <algorithm>
#include <bit>
#include <cstring>

#if defined(__SSE2__) && defined(__GNUC__)
#define VORN_WAVE_SSE2 1
#include <immintrin.h>
// 64-bit Windows keeps its stack 16-byte aligned and GCC cannot realign it for a spilled 32-byte
// register, so an AVX2 loop there may fault on an aligned spill; SSE2 is enough there.
#if !defined(_WIN32)
#define VORN_WAVE_AVX2 1
#endif
#endif

namespace flashhost {

namespace {

// 8-bit wave samples are unsigned with silence at 128, so they are scaled about 128: scaled
// about 0, a quiet signal near 128 would become a loud offset toward 0 instead of quieter.
void Scale8(std::span<std::uint8_t> buffer, int volume) {
  for (std::uint8_t& sample : buffer) {
    sample = static_cast<std::uint8_t>(128 + (sample - 128) * volume / kFullVolume);
  }
}

// The one rule every path below must match bit for bit: C++'s division truncates toward zero.
std::int16_t ScaleSample(std::int16_t sample, int volume) {
  return static_cast<std::int16_t>(sample * volume / kFullVolume);
}

void Scale16Scalar(std::uint8_t* bytes, std::size_t samples, int volume) {
  for (std::size_t i = 0; i < samples; ++i) {
    std::uint8_t* at = bytes + 2 * i;
    std::int16_t sample;
    if constexpr (std::endian::native == std::endian::little) {
      std::memcpy(&sample, at, 2);
      sample = ScaleSample(sample, volume);
      std::memcpy(at, &sample, 2);
    } else {
      sample = ScaleSample(static_cast<std::int16_t>(at[0] | at[1] << 8), volume);
      at[0] = static_cast<std::uint8_t>(sample & 0xFF);
      at[1] = static_cast<std::uint8_t>((sample >> 8) & 0xFF);
    }
  }
}

#if VORN_WAVE_SSE2

// The vector paths divide the magnitude a = |x| (0..32768, held as an unsigned 16-bit lane) and
// put the sign back afterwards, which is truncation toward zero. For volume v (0..99) let
// M = floor(v * 65536 / 100), so v * 65536 = 100 * M + e with 0 <= e <= 99, and M <= 64880 fits
// an unsigned lane. Then
//   a * v / 100 = a * M / 65536 + a * e / 6553600,  the last term in [0, 0.495],
// so q0 = floor(a * M / 65536) (an unsigned multiply-high) falls short of q = floor(a * v / 100)
// by at most one: a * v / 100 - q0 lies in [0, 1.495). The residue r = a * v - 100 * q0 thus
// lies in [0, 150), so it is exact when computed from the low 16 bits of both products with
// wrapping arithmetic, and a signed comparison with 99 is the one correction: q = q0 + (r > 99).
// q <= 32440, so putting the sign back cannot overflow.
struct Divisor16 {
  std::int16_t multiplier;  // M, as the bits of an unsigned lane
  std::int16_t volume;
};

Divisor16 DivisorFor(int volume) {
  return {static_cast<std::int16_t>(static_cast<std::uint16_t>(volume * 65536 / kFullVolume)),
          static_cast<std::int16_t>(volume)};
}

// Eight samples at a time, from and to unaligned memory; returns the samples it did.
std::size_t Scale16Sse2(std::uint8_t* bytes, std::size_t samples, Divisor16 divisor) {
  const __m128i multiplier = _mm_set1_epi16(divisor.multiplier);
  const __m128i volume = _mm_set1_epi16(divisor.volume);
  // Hidden from GCC, which would turn the multiply by 100 into three shifts and two additions:
  // on the benchmark that made the loop a third slower, the vector units being shorter of ports
  // for shifts and additions than for multiplies.
  __m128i hundred = _mm_set1_epi16(kFullVolume);
  __asm__("" : "+x"(hundred));
  const __m128i ninetyNine = _mm_set1_epi16(kFullVolume - 1);
  std::size_t done = 0;
  for (; done + 8 <= samples; done += 8) {
    auto* at = reinterpret_cast<__m128i*>(bytes + 2 * done);
    const __m128i x = _mm_loadu_si128(at);
    const __m128i sign = _mm_srai_epi16(x, 15);  // all ones where x < 0
    const __m128i a = _mm_sub_epi16(_mm_xor_si128(x, sign), sign);
    const __m128i q0 = _mm_mulhi_epu16(a, multiplier);
    const __m128i r = _mm_sub_epi16(_mm_mullo_epi16(a, volume), _mm_mullo_epi16(q0, hundred));
    const __m128i q = _mm_sub_epi16(q0, _mm_cmpgt_epi16(r, ninetyNine));
    _mm_storeu_si128(at, _mm_sub_epi16(_mm_xor_si128(q, sign), sign));
  }
  return done;
}

#endif

#if VORN_WAVE_AVX2

// Sixteen samples at a time, as Scale16Sse2, with the remainder left to it.
__attribute__((target("avx2"))) std::size_t Scale16Avx2(std::uint8_t* bytes, std::size_t samples,
                                                        Divisor16 divisor) {
  const __m256i multiplier = _mm256_set1_epi16(divisor.multiplier);
  const __m256i volume = _mm256_set1_epi16(divisor.volume);
  __m256i hundred = _mm256_set1_epi16(kFullVolume);
  __asm__("" : "+x"(hundred));  // a multiply, not shifts: see Scale16Sse2
  const __m256i ninetyNine = _mm256_set1_epi16(kFullVolume - 1);
  std::size_t done = 0;
  for (; done + 16 <= samples; done += 16) {
    auto* at = reinterpret_cast<__m256i*>(bytes + 2 * done);
    const __m256i x = _mm256_loadu_si256(at);
    const __m256i a = _mm256_abs_epi16(x);  // -32768 gives 0x8000, which is 32768 unsigned
    const __m256i q0 = _mm256_mulhi_epu16(a, multiplier);
    const __m256i r =
        _mm256_sub_epi16(_mm256_mullo_epi16(a, volume), _mm256_mullo_epi16(q0, hundred));
    const __m256i q = _mm256_sub_epi16(q0, _mm256_cmpgt_epi16(r, ninetyNine));
    // Negates q where x < 0; where x is 0, q is 0 as well.
    _mm256_storeu_si256(at, _mm256_sign_epi16(q, x));
  }
  return done + Scale16Sse2(bytes + 2 * done, samples - done, divisor);
}

bool HasAvx2() {
  static const bool has = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") != 0;
  }();
  return has;
}

#endif

void Scale16(std::span<std::uint8_t> buffer, int volume) {
  std::uint8_t* bytes = buffer.data();
  const std::size_t samples = buffer.size() / 2;
  std::size_t done = 0;
#if VORN_WAVE_AVX2
  if (HasAvx2()) {
    done = Scale16Avx2(bytes, samples, DivisorFor(volume));
  } else {
    done = Scale16Sse2(bytes, samples, DivisorFor(volume));
  }
#elif VORN_WAVE_SSE2
  done = Scale16Sse2(bytes, samples, DivisorFor(volume));
#endif
  Scale16Scalar(bytes + 2 * done, samples - done, volume);
}

}  // namespace

void ScaleWaveBuffer(std::span<std::uint8_t> buffer, std::uint32_t bytesPerSample, int volume,
                     bool audioOn) {
  if (!audioOn) {
    // 8-bit samples are unsigned and silent at 128; 0 there is the loudest negative value, a
    // click followed by a constant offset. Every other width is signed, silent at 0.
    std::fill(buffer.begin(), buffer.end(),
              static_cast<std::uint8_t>(bytesPerSample == 1 ? 128 : 0));
    return;
  }
  // Above 100 a sample would leave its range and wrap round into noise.
  volume = std::clamp(volume, 0, kFullVolume);
  if (volume == kFullVolume) return;
  if (bytesPerSample == 1) Scale8(buffer, volume);
  if (bytesPerSample == 2) Scale16(buffer, volume);
}

}  // namespace flashhost
