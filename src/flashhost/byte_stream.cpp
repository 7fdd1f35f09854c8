/*
 * Implements the module streams: a memory stream reading a span it does not own, and a file stream
 * over a C FILE. ReadWholeStream asks a stream for its size and rewinds it. It then either borrows
 * the stream's in-memory bytes or fills an owned array by repeated reads until the reported size
 * is reached.
 */
#include "flashhost/byte_stream.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace flashhost {

namespace {

// A local helper for std::string messages that appends the system's text for the errno value to
// `what`. Like Error::Set, it always returns false.
bool SetErrno(Error* error, const std::string& what, int errorNumber) {
  return Error::Set(error, what + ": " + std::strerror(errorNumber));
}

}  // namespace

std::optional<std::uint64_t> MemoryByteStream::Size(Error*) { return m_bytes.size(); }

bool MemoryByteStream::Rewind(Error*) {
  m_position = 0;
  return true;
}

std::optional<std::size_t> MemoryByteStream::Read(std::span<std::uint8_t> into, Error*) {
  // The position never passes the size, so the subtraction cannot wrap. With 10 bytes, position 8
  // and a 4-byte target, count is 2. At the end count is 0, which callers take as the end of the
  // stream.
  const std::size_t count = std::min(into.size(), m_bytes.size() - m_position);
  if (count != 0) std::memcpy(into.data(), m_bytes.data() + m_position, count);
  m_position += count;
  return count;
}

std::unique_ptr<FileByteStream> FileByteStream::Open(const std::string& path, Error* error) {
  // Binary mode, so the bytes read are the file's bytes with no line-ending translation.
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) {
    SetErrno(error, "cannot open \"" + path + "\"", errno);
    return nullptr;
  }
  return std::unique_ptr<FileByteStream>(new FileByteStream(file, path));
}

// Open is the only way to construct this class, and it refuses a null FILE, so the handle closed
// here is always an open one.
FileByteStream::~FileByteStream() { std::fclose(m_file); }

std::optional<std::uint64_t> FileByteStream::Size(Error* error) {
  // The end is found by seeking there; the next read starts from the first byte again anyway.
  if (std::fseek(m_file, 0, SEEK_END) != 0) {
    SetErrno(error, "cannot find the size of \"" + m_path + "\"", errno);
    return std::nullopt;
  }
  // ftell returns -1 on failure, which the check below turns into an error.
  const long size = std::ftell(m_file);
  if (size < 0) {
    SetErrno(error, "cannot find the size of \"" + m_path + "\"", errno);
    return std::nullopt;
  }
  return static_cast<std::uint64_t>(size);
}

bool FileByteStream::Rewind(Error* error) {
  if (std::fseek(m_file, 0, SEEK_SET) == 0) return true;
  return SetErrno(error, "cannot seek in \"" + m_path + "\"", errno);
}

std::optional<std::size_t> FileByteStream::Read(std::span<std::uint8_t> into, Error* error) {
  // A short count alone is the end of the file; only with the error flag set is it a failure.
  const std::size_t count = std::fread(into.data(), 1, into.size(), m_file);
  if (count < into.size() && std::ferror(m_file)) {
    SetErrno(error, "cannot read \"" + m_path + "\"", errno);
    return std::nullopt;
  }
  return count;
}

std::optional<FileBuffer> ReadWholeStream(ByteStream& stream, std::uint64_t maxSize, Error* error) {
  const std::optional<std::uint64_t> size = stream.Size(error);
  // Size comes first because the file stream's Size leaves the position at the end. Rewind then
  // moves it back to the first byte, which the reads below rely on.
  if (!size || !stream.Rewind(error)) return std::nullopt;
  // The limit is checked before anything is allocated: a 2 MiB stream with a 1 MiB limit fails
  // here with no buffer made.
  if (*size > maxSize) {
    Error::Set(error, "the stream's " + std::to_string(*size) + " bytes are more than the " +
                          std::to_string(maxSize) + " a module may have");
    return std::nullopt;
  }
  FileBuffer buffer;
  // The buffer borrows these bytes and owns nothing, so the stream's memory must outlive it.
  if (const std::optional<std::span<const std::uint8_t>> bytes = stream.InMemory()) {
    buffer.bytes = *bytes;
    return buffer;
  }
  // The cast cannot truncate a size that passed the maxSize check when maxSize fits in size_t.
  const std::size_t count = static_cast<std::size_t>(*size);
  // Not zeroed first: every byte is read over, and the stream may be large.
  buffer.copy.reset(new std::uint8_t[count]);
  buffer.bytes = {buffer.copy.get(), count};
  std::size_t done = 0;
  while (done < count) {
    const std::optional<std::size_t> read =
        stream.Read({buffer.copy.get() + done, count - done}, error);
    if (!read) return std::nullopt;
    // A read of 0 before `count` bytes means the stream is shorter than the size it reported; the
    // partial buffer is dropped.
    if (*read == 0) {
      Error::Set(error, "the stream ended after " + std::to_string(done) + " of its " +
                            std::to_string(count) + " bytes");
      return std::nullopt;
    }
    done += *read;
  }
  return buffer;
}

}  // namespace flashhost
