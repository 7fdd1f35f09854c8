#pragma once

#include <windows.h>

#include <memory>
#include <string>

#include "flashhost/byte_stream.h"

namespace flashhost::win32 {

/// A stream over an open file handle, which it closes with itself.
class HandleByteStream final : public ByteStream {
 public:
  /// Opens the existing file at `path` (UTF-8) for reading; others may read it meanwhile, but
  /// not write it. nullptr, with the reason, when it cannot be opened.
  static std::unique_ptr<HandleByteStream> OpenForSharedReading(const std::string& path,
                                                                Error* error = nullptr);
  HandleByteStream(const HandleByteStream&) = delete;
  HandleByteStream& operator=(const HandleByteStream&) = delete;
  ~HandleByteStream() override;

  std::optional<std::uint64_t> Size(Error* error = nullptr) override;
  bool Rewind(Error* error = nullptr) override;
  std::optional<std::size_t> Read(std::span<std::uint8_t> into, Error* error = nullptr) override;

 private:
  HandleByteStream(HANDLE file, std::string path) : m_file(file), m_path(std::move(path)) {}

  HANDLE m_file;
  std::string m_path;
};

}  // namespace flashhost::win32
