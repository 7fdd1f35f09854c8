#pragma once

#include <cstdint>
#include <span>

namespace flashhost {

/// The volume at which audio passes unchanged, in percent.
inline constexpr int kFullVolume = 100;

/// What the wave write hook does to one buffer of a device opened with `bytesPerSample`, before
/// the system plays it: with the audio switch off, silence (every byte 128 for 8-bit samples,
/// 0 for other widths); with it on, each 8- or 16-bit sample times `volume` / 100 (clamped to
/// 0..100), one multiplication and one division per sample (on x86 an exact multiply standing
/// in for the division, several samples per instruction), in place and without allocation.
/// 16-bit samples are signed little endian, the division truncating toward zero; a trailing odd
/// byte is left alone. Other sample widths are left unchanged.
void ScaleWaveBuffer(std::span<std::uint8_t> buffer, std::uint32_t bytesPerSample, int volume,
                     bool audioOn);

}  // namespace flashhost
