/*
 * Appends bytes into a list of heap chunks that are never moved once filled. Each Append first
 * fills the last chunk's spare room, then opens at most one new chunk for the rest. Reader walks
 * the chunks in order as a ByteStream, with its chunk index and offset marking its place.
 */
#include "flashhost/chunked_buffer.h"

#include <algorithm>
#include <cstring>

namespace flashhost {

namespace {

// Chunks grow with the bytes held, so that a large movie takes few allocations and a small one
// little memory.
constexpr std::size_t kSmallestChunk = 64u << 10;
constexpr std::size_t kLargestChunk = 8u << 20;

}  // namespace

void ChunkedBuffer::Append(std::span<const std::uint8_t> bytes) {
  // With no chunks yet there is no room, so the first Append always opens a chunk.
  const std::size_t room = m_chunks.empty() ? 0 : m_chunks.back().capacity - m_chunks.back().used;
  const std::size_t first = std::min(bytes.size(), room);
  const std::size_t rest = bytes.size() - first;
  // Whatever can fail comes before the first byte is copied.
  if (rest != 0) {
    // The new chunk is at least as large as the rest, and otherwise sized by what the buffer
    // already holds. An empty buffer appending 100 KiB gets max(100 KiB, 64 KiB) = 100 KiB. A
    // buffer holding 20 MiB gets 8 MiB chunks unless the rest is larger.
    const std::size_t capacity = std::max(rest, std::clamp(m_size, kSmallestChunk, kLargestChunk));
    // Reserving first means push_back cannot reallocate and throw once the chunk is allocated. A
    // failure here leaves the vector unchanged.
    m_chunks.reserve(m_chunks.size() + 1);
    m_chunks.push_back({std::make_unique_for_overwrite<std::uint8_t[]>(capacity), capacity, 0});
  }
  if (first != 0) {
    // When a new chunk was pushed, the chunk that had the room is second from the end.
    Chunk& last = m_chunks[m_chunks.size() - (rest != 0 ? 2 : 1)];
    std::memcpy(last.bytes.get() + last.used, bytes.data(), first);
    last.used += first;
  }
  if (rest != 0) {
    std::memcpy(m_chunks.back().bytes.get(), bytes.data() + first, rest);
    m_chunks.back().used = rest;
  }
  m_size += bytes.size();
}

void ChunkedBuffer::Clear() {
  // Swapping with an empty vector gives the vector's own capacity back too, which clear() would
  // keep.
  std::vector<Chunk>().swap(m_chunks);
  m_size = 0;
}

std::optional<std::uint64_t> ChunkedBuffer::Reader::Size(Error*) { return m_buffer.m_size; }

bool ChunkedBuffer::Reader::Rewind(Error*) {
  m_chunk = 0;
  m_offset = 0;
  return true;
}

std::optional<std::size_t> ChunkedBuffer::Reader::Read(std::span<std::uint8_t> into, Error*) {
  std::size_t read = 0;
  while (read < into.size() && m_chunk < m_buffer.m_chunks.size()) {
    const Chunk& chunk = m_buffer.m_chunks[m_chunk];
    const std::size_t count = std::min(into.size() - read, chunk.used - m_offset);
    if (count != 0) std::memcpy(into.data() + read, chunk.bytes.get() + m_offset, count);
    read += count;
    m_offset += count;
    // Stepping to the next chunk as soon as one is used up keeps m_offset below the current
    // chunk's used count.
    if (m_offset == chunk.used) {
      ++m_chunk;
      m_offset = 0;
    }
  }
  return read;
}

std::optional<std::span<const std::uint8_t>> ChunkedBuffer::Reader::InMemory() const {
  // An empty buffer is in memory as an empty span, so ReadWholeStream borrows it and never reads.
  if (m_buffer.m_chunks.empty()) return std::span<const std::uint8_t>();
  if (m_buffer.m_chunks.size() > 1) return std::nullopt;
  const Chunk& chunk = m_buffer.m_chunks.front();
  return std::span<const std::uint8_t>(chunk.bytes.get(), chunk.used);
}

}  // namespace flashhost
