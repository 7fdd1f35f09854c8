#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "flashhost/byte_stream.h"

namespace flashhost {

/// Bytes appended piece by piece and read back as one stream, never moving what it holds
/// already: a content provider's buffer, which may grow to a whole movie before anyone reads
/// it. A vector would copy it all at each growth and hold twice its size meanwhile.
class ChunkedBuffer {
 public:
  /// Appends `bytes`; throws std::bad_alloc when memory runs out, holding what it held.
  void Append(std::span<const std::uint8_t> bytes);
  std::size_t Size() const { return m_size; }
  /// Forgets the bytes and gives their memory back.
  void Clear();

  /// The bytes held, read from the first; valid while the buffer is left unchanged.
  class Reader final : public ByteStream {
   public:
    explicit Reader(const ChunkedBuffer& buffer) : m_buffer(buffer) {}

    std::optional<std::uint64_t> Size(Error* error = nullptr) override;
    bool Rewind(Error* error = nullptr) override;
    std::optional<std::size_t> Read(std::span<std::uint8_t> into, Error* error = nullptr) override;
    /// In place when the bytes lie in one piece.
    std::optional<std::span<const std::uint8_t>> InMemory() const override;

   private:
    const ChunkedBuffer& m_buffer;
    std::size_t m_chunk = 0;
    std::size_t m_offset = 0;
  };

 private:
  struct Chunk {
    std::unique_ptr<std::uint8_t[]> bytes;
    std::size_t capacity = 0;
    std::size_t used = 0;
  };

  std::vector<Chunk> m_chunks;
  std::size_t m_size = 0;
};

}  // namespace flashhost
