#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "flashhost/error.h"

namespace flashhost {

/// The bytes of a module, as the loader reads them: all of them, from the first. The Windows
/// layer wraps an open file handle; the core has a memory stream and a file stream.
class ByteStream {
 public:
  virtual ~ByteStream() = default;

  /// How many bytes the stream holds.
  virtual std::optional<std::uint64_t> Size(Error* error = nullptr) = 0;
  /// Goes back to the first byte.
  virtual bool Rewind(Error* error = nullptr) = 0;
  /// Reads up to into.size() bytes from where the last read ended: how many were read, 0 at
  /// the end.
  virtual std::optional<std::size_t> Read(std::span<std::uint8_t> into, Error* error = nullptr) = 0;
  /// All of the stream's bytes when it holds them in memory already, to be read in place
  /// rather than copied; std::nullopt for a stream that has to be read.
  virtual std::optional<std::span<const std::uint8_t>> InMemory() const { return std::nullopt; }
};

/// A stream over bytes that someone else keeps alive while it is read.
class MemoryByteStream final : public ByteStream {
 public:
  explicit MemoryByteStream(std::span<const std::uint8_t> bytes) : m_bytes(bytes) {}

  std::optional<std::uint64_t> Size(Error* error = nullptr) override;
  bool Rewind(Error* error = nullptr) override;
  std::optional<std::size_t> Read(std::span<std::uint8_t> into, Error* error = nullptr) override;
  std::optional<std::span<const std::uint8_t>> InMemory() const override { return m_bytes; }

 private:
  std::span<const std::uint8_t> m_bytes;
  std::size_t m_position = 0;
};

/// A stream over a file, opened for reading and closed with the stream.
class FileByteStream final : public ByteStream {
 public:
  static std::unique_ptr<FileByteStream> Open(const std::string& path, Error* error = nullptr);
  ~FileByteStream() override;

  std::optional<std::uint64_t> Size(Error* error = nullptr) override;
  bool Rewind(Error* error = nullptr) override;
  std::optional<std::size_t> Read(std::span<std::uint8_t> into, Error* error = nullptr) override;

 private:
  FileByteStream(std::FILE* file, std::string path) : m_file(file), m_path(std::move(path)) {}

  std::FILE* m_file;
  std::string m_path;
};

/// A stream's bytes, read whole: a copy the buffer owns, or the bytes of a stream that holds
/// them in memory, which must outlive the buffer.
struct FileBuffer {
  std::unique_ptr<std::uint8_t[]> copy;
  std::span<const std::uint8_t> bytes;

  std::span<const std::uint8_t> View() const { return bytes; }
};

/// Reads `stream` whole from its first byte, in place when it is in memory; refuses a stream
/// larger than `maxSize` bytes or one that ends before the size it gave.
std::optional<FileBuffer> ReadWholeStream(ByteStream& stream, std::uint64_t maxSize,
                                          Error* error = nullptr);

}  // namespace flashhost
