#include "sound.h"

#include <windows.h>
// After windows.h, whose types it uses.
#include <mmsystem.h>

namespace standin {
namespace {

constexpr DWORD kRate = 22050;
constexpr int kSamples = kRate / 10;
constexpr int kHalfPeriod = kRate / 441 / 2;

short tone16[kSamples];
unsigned char tone8[kSamples];

// Writes even when the device did not open (no sound device, as under a test's Wine): the
// system then refuses the write, but the write has been asked for like on a machine with sound.
void Sound(void* samples, int bitsPerSample) {
  WAVEFORMATEX format{};
  format.wFormatTag = WAVE_FORMAT_PCM;
  format.nChannels = 1;
  format.nSamplesPerSec = kRate;
  format.wBitsPerSample = static_cast<WORD>(bitsPerSample);
  format.nBlockAlign = static_cast<WORD>(bitsPerSample / 8);
  format.nAvgBytesPerSec = kRate * format.nBlockAlign;
  HWAVEOUT device = nullptr;
  const bool opened =
      waveOutOpen(&device, WAVE_MAPPER, &format, 0, 0, CALLBACK_NULL) == MMSYSERR_NOERROR;
  WAVEHDR header{};
  header.lpData = static_cast<LPSTR>(samples);
  header.dwBufferLength = static_cast<DWORD>(kSamples * format.nBlockAlign);
  const bool prepared =
      opened && waveOutPrepareHeader(device, &header, sizeof header) == MMSYSERR_NOERROR;
  waveOutWrite(device, &header, sizeof header);
  if (!opened) return;
  // Cut short: the tone's end is not waited for, and reset gives the buffer back.
  waveOutReset(device);
  if (prepared) waveOutUnprepareHeader(device, &header, sizeof header);
  waveOutClose(device);
}

}  // namespace

void PlayTones() {
  for (int i = 0; i < kSamples; ++i) {
    const bool high = (i / kHalfPeriod) % 2 == 0;
    tone16[i] = static_cast<short>(high ? 8000 : -8000);
    tone8[i] = static_cast<unsigned char>(high ? 128 + 40 : 128 - 40);
  }
  Sound(tone16, 16);
  Sound(tone8, 8);
}

}  // namespace standin
