// The import hooks' two maps and the write hook's scaling of audio buffers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "flashhost/hook_maps.h"
#include "flashhost/wave_scaling.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Keys match without regard to letter case. A Set with a differently cased key replaces that
// entry's value instead of adding one, so three Sets leave two entries. A prefix or a longer key
// does not match.
TEST(TMapString2StringTest, KeysIgnoreLetterCaseAndSetReplacesTheFirstMatch) {
  flashhost::TMapString2String map;
  std::string value;
  EXPECT_FALSE(map.Get("MacromediaFlashPlayerActiveX", &value));
  map.Set("MacromediaFlashPlayerActiveX", "first");
  map.Set("macromediaflashplayeractivex", "second");
  map.Set("Other", "third");
  EXPECT_EQ(map.Count(), 2u);
  ASSERT_TRUE(map.Get("MACROMEDIAFLASHPLAYERACTIVEX", &value));
  EXPECT_EQ(value, "second");
  ASSERT_TRUE(map.Get("other", &value));
  EXPECT_EQ(value, "third");
  EXPECT_FALSE(map.Get("Othe", &value));
  EXPECT_FALSE(map.Get("Others", &value));
}

// Add never replaces, so key 7 is held twice and Count is 3. Get returns the value added first, 2
// and not 1.
TEST(TMapCardinal2CardinalTest, AddAppendsAndGetFindsTheOldest) {
  flashhost::TMapCardinal2Cardinal map;
  std::uint32_t value = 0;
  EXPECT_FALSE(map.Get(7, &value));
  map.Add(7, 2);
  map.Add(7, 1);
  map.Add(0x100000007, 4);  // a 64-bit handle is not confused with its low half
  EXPECT_EQ(map.Count(), 3u);
  ASSERT_TRUE(map.Get(7, &value));
  EXPECT_EQ(value, 2u);
  ASSERT_TRUE(map.Get(0x100000007, &value));
  EXPECT_EQ(value, 4u);
}

// Lays each sample out little-endian, low byte first. For example, -12345 is 0xCFC7 and gives the
// bytes C7 CF.
Bytes Samples16(std::initializer_list<std::int16_t> samples) {
  Bytes bytes;
  for (std::int16_t sample : samples) {
    bytes.push_back(static_cast<std::uint8_t>(sample & 0xFF));
    bytes.push_back(static_cast<std::uint8_t>((sample >> 8) & 0xFF));
  }
  return bytes;
}

// The extra byte does not complete a 16-bit sample, so it shows how the scaler treats a trailing
// partial sample.
Bytes WithOddByte(Bytes bytes, std::uint8_t last) {
  bytes.push_back(last);
  return bytes;
}

TEST(ScaleWaveBufferTest, Table) {
  struct Case {
    const char* what;
    std::uint32_t bytesPerSample;
    int volume;
    bool audioOn;
    Bytes in;
    Bytes out;
  };
  const Bytes full16 = Samples16({-32768, -12345, -1, 0, 1, 32767});
  // These eight bytes are used only with widths the scaler leaves alone (3 and 4 bytes), so they
  // come back unchanged unless audio is switched off.
  const Bytes wide = {0x01, 0x80, 0xFF, 0x7F, 0x10, 0x20, 0x30, 0x40};
  // Worked numbers for the 8-bit case at volume 60: 255 is 127 above 128, and 127*60/100 = 76,
  // giving 204. 0 is 128 below, and -128*60/100 = -76, giving 52. For 16-bit, -32768*60/100 =
  // -19660.8, which truncates to -19660.
  const Case cases[] = {
      // Scaled about 128: 255 is 127 above, 0 is 128 below; +-1 truncate to 128 itself.
      {"8-bit at 60", 1, 60, true, {128, 255, 0, 129, 127, 200}, {128, 204, 52, 128, 128, 171}},
      {"8-bit at 0", 1, 0, true, {0, 255, 17}, {128, 128, 128}},
      {"16-bit at 60, truncating toward zero", 2, 60, true,
       Samples16({1000, -1000, 1, -1, -32768, 32767, -12345}),
       Samples16({600, -600, 0, 0, -19660, 19660, -7407})},
      {"16-bit at 100: bit for bit", 2, 100, true, full16, full16},
      {"16-bit odd length keeps its last byte", 2, 50, true,
       WithOddByte(Samples16({-3, 400}), 0xAB), WithOddByte(Samples16({-1, 200}), 0xAB)},
      {"16-bit above 100 is full volume", 2, 250, true, full16, full16},
      {"32-bit unchanged", 4, 60, true, wide, wide},
      {"3 bytes per sample unchanged", 3, 60, true, wide, wide},
      // Unsigned 8-bit silence is 128: 0 would be a click and an offset.
      {"switch off: 8-bit silent at 128", 1, 100, false, {128, 255, 3, 0}, {128, 128, 128, 128}},
      {"switch off: zeros, 16-bit", 2, 60, false, WithOddByte(full16, 0xAB),
       Bytes(full16.size() + 1, 0)},
      {"switch off: zeros, 32-bit", 4, 100, false, wide, Bytes(wide.size(), 0)},
      {"empty", 2, 60, true, {}, {}},
  };
  // Scales a copy, so each case's input stays intact; the case's name labels any failure.
  for (const Case& c : cases) {
    Bytes buffer = c.in;
    flashhost::ScaleWaveBuffer(buffer, c.bytesPerSample, c.volume, c.audioOn);
    EXPECT_EQ(buffer, c.out) << c.what;
  }
}

// Every 16-bit sample at every volume against the plain integer expression. The samples go
// through buffers of every length from 0 to 47 samples, each with a trailing odd byte and at an
// odd address, so the 16- and 8-lane loops, their remainders and the scalar tail all run, with
// unaligned memory.
TEST(ScaleWaveBufferTest, EverySampleAtEveryVolumeTruncatesTowardZero) {
  constexpr std::size_t kLongest = 47;
  constexpr std::uint8_t kOddByte = 0x5A;
  // Two bytes more than 47 samples: one for the odd starting offset and one for the trailing odd
  // byte.
  Bytes buffer(2 * kLongest + 2);
  for (int volume = 0; volume <= flashhost::kFullVolume; ++volume) {
    int mismatches = 0;
    int next = -32768;
    // next is the first sample value not yet tested; the loop ends once all 65536 values are done.
    // length wraps from 47 back to 0, so empty buffers are scaled too.
    for (std::size_t length = 0; next <= 32767; length = (length + 1) % (kLongest + 1)) {
      // Keeps the last buffer from going past 32767. For example, with next = 32760 and length 20,
      // count is 32768 - 32760 = 8.
      const std::size_t count = std::min<std::size_t>(length, 32768 - next);
      // Starting one byte into the vector places every sample at an odd address.
      std::uint8_t* bytes = buffer.data() + 1;
      for (std::size_t i = 0; i < count; ++i) {
        // The cast to uint16_t gives the two's-complement pattern, so -1 is written as FF FF.
        const auto sample = static_cast<std::uint16_t>(next + static_cast<int>(i));
        bytes[2 * i] = static_cast<std::uint8_t>(sample & 0xFF);
        bytes[2 * i + 1] = static_cast<std::uint8_t>(sample >> 8);
      }
      bytes[2 * count] = kOddByte;
      flashhost::ScaleWaveBuffer({bytes, 2 * count + 1}, 2, volume, true);
      for (std::size_t i = 0; i < count; ++i) {
        const int sample = next + static_cast<int>(i);
        // Reassembles the bytes little-endian; the cast to int16_t restores the sign.
        const auto got = static_cast<std::int16_t>(bytes[2 * i] | bytes[2 * i + 1] << 8);
        // C++ integer division truncates toward zero, so this is the rule the scaler must match
        // for negative samples as well.
        const int expected = sample * volume / flashhost::kFullVolume;
        // Every mismatch is counted, but only the first five at each volume are reported, to keep
        // the output short.
        if (got != expected && ++mismatches <= 5) {
          ADD_FAILURE() << sample << " at volume " << volume << " gave " << got << ", not "
                        << expected << " (buffer of " << count << " samples)";
        }
      }
      EXPECT_EQ(bytes[2 * count], kOddByte) << "buffer of " << count << " samples";
      next += static_cast<int>(count);
    }
    EXPECT_EQ(mismatches, 0) << "at volume " << volume;
  }
}

}  // namespace
