#include "flashhost/wave_scaling.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace flashhost {

namespace {

// 8-bit wave samples are unsigned with silence at 128, so they are scaled about 128: scaled
// about 0, a quiet signal near 128 would become a loud offset toward 0 instead of quieter.
void Scale8(std::span<std::uint8_t> buffer, int volume) {
  for (std::uint8_t& sample : buffer) {
    sample = static_cast<std::uint8_t>(128 + (sample - 128) * volume / kFullVolume);
  }
}

// In single precision, which the compiler turns into a few vector instructions per eight
// samples: sample * volume is below 2^22 and so exact, and dividing it by 100, correctly
// rounded, stays on the same side of every integer (a quotient that is not whole lies at least
// 0.01 from one, far more than the rounding below 2^15), so truncating it gives exactly the
// integer division's truncation toward zero.
std::int16_t ScaleSample(std::int16_t sample, float volume) {
  return static_cast<std::int16_t>(static_cast<float>(sample) * volume / 100.0f);
}

void Scale16(std::span<std::uint8_t> buffer, int volume) {
  const auto factor = static_cast<float>(volume);
  std::uint8_t* bytes = buffer.data();
  const std::size_t samples = buffer.size() / 2;
  for (std::size_t i = 0; i < samples; ++i) {
    std::uint8_t* at = bytes + 2 * i;
    std::int16_t sample;
    if constexpr (std::endian::native == std::endian::little) {
      std::memcpy(&sample, at, 2);
      sample = ScaleSample(sample, factor);
      std::memcpy(at, &sample, 2);
    } else {
      sample = ScaleSample(static_cast<std::int16_t>(at[0] | at[1] << 8), factor);
      at[0] = static_cast<std::uint8_t>(sample & 0xFF);
      at[1] = static_cast<std::uint8_t>((sample >> 8) & 0xFF);
    }
  }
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
