// The content provider's buffer: what goes in comes out whole and in order, however it was cut
// into appends and reads.
#include "flashhost/chunked_buffer.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Byte i of a piece is (from + i) * 7 cut to 8 bits. With `from` set to the count already
// appended, all pieces continue one sequence, so a chunk read twice or out of place changes the
// bytes. For from 2 and count 3 this gives 14, 21, 28.
std::vector<std::uint8_t> Bytes(std::size_t count, std::size_t from) {
  std::vector<std::uint8_t> bytes(count);
  for (std::size_t i = 0; i < count; ++i) bytes[i] = static_cast<std::uint8_t>((from + i) * 7);
  return bytes;
}

TEST(ChunkedBufferTest, ReadsBackWhatWasAppended) {
  struct Case {
    std::vector<std::size_t> appends;
    std::size_t readSize;
    bool inOnePiece;
  };
  const Case cases[] = {
      {{}, 10, true},
      {{5, 0, 7}, 3, true},
      {{65536}, 4096, true},
      {{65535, 2}, 1000, false},         // the second append crosses into a new chunk
      {{100, 300000, 1}, 65537, false},  // one append larger than any chunk
      {std::vector<std::size_t>(5000, 97), 12345, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.appends.size() << " appends, reads of " << c.readSize);
    flashhost::ChunkedBuffer buffer;
    std::vector<std::uint8_t> expected;
    for (const std::size_t count : c.appends) {
      const std::vector<std::uint8_t> piece = Bytes(count, expected.size());
      buffer.Append(piece);
      expected.insert(expected.end(), piece.begin(), piece.end());
    }
    ASSERT_EQ(buffer.Size(), expected.size());

    flashhost::ChunkedBuffer::Reader reader(buffer);
    EXPECT_EQ(reader.Size(), expected.size());
    // 65536 bytes in one append still come back as one span, while 65535 + 2 bytes, or anything
    // larger, do not.
    EXPECT_EQ(reader.InMemory().has_value(), c.inOnePiece);
    if (c.inOnePiece) {
      EXPECT_EQ(std::vector<std::uint8_t>(reader.InMemory()->begin(), reader.InMemory()->end()),
                expected);
    }
    // The second pass checks that Rewind starts reading again from the first byte.
    for (int pass = 0; pass < 2; ++pass) {
      std::vector<std::uint8_t> read;
      std::vector<std::uint8_t> block(c.readSize);
      // A Read that fails gives 0 through value_or, which ends the loop the same way as the end of
      // the data.
      while (const std::size_t count = reader.Read(block).value_or(0)) {
        read.insert(read.end(), block.begin(), block.begin() + count);
      }
      EXPECT_EQ(read, expected);
      reader.Rewind();
    }
  }
}

}  // namespace
