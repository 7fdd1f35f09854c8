/*
 * Implements ByteStream reads over a Win32 file handle. OpenForSharedReading is the only way to
 * build one, so every instance holds a handle that opened. Each failure fills `error` with the
 * path and the system's error text.
 */
#include "flashhost/win32/handle_byte_stream.h"

#include <algorithm>

#include "flashhost/win32/win32_text.h"

namespace flashhost::win32 {

std::unique_ptr<HandleByteStream> HandleByteStream::OpenForSharedReading(const std::string& path,
                                                                         Error* error) {
  const HANDLE file = CreateFileW(Utf8ToWide(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    Error::Set(error, "cannot open \"" + path + "\": " + SystemErrorText(GetLastError()));
    return nullptr;
  }
  return std::unique_ptr<HandleByteStream>(new HandleByteStream(file, path));
}

// Closes the handle opened in OpenForSharedReading; the stream cannot be copied, so the handle is
// closed once.
HandleByteStream::~HandleByteStream() { CloseHandle(m_file); }

std::optional<std::uint64_t> HandleByteStream::Size(Error* error) {
  LARGE_INTEGER size;
  if (!GetFileSizeEx(m_file, &size)) {
    Error::Set(error,
               "cannot find the size of \"" + m_path + "\": " + SystemErrorText(GetLastError()));
    return std::nullopt;
  }
  return static_cast<std::uint64_t>(size.QuadPart);
}

bool HandleByteStream::Rewind(Error* error) {
  LARGE_INTEGER start{};
  // Moves the file pointer back to byte 0 so the next Read starts from the beginning.
  if (SetFilePointerEx(m_file, start, nullptr, FILE_BEGIN)) return true;
  return Error::Set(error, "cannot seek in \"" + m_path + "\": " + SystemErrorText(GetLastError()));
}

std::optional<std::size_t> HandleByteStream::Read(std::span<std::uint8_t> into, Error* error) {
  // ReadFile counts in 32 bits; the loader reads on until it has what it asked for.
  const DWORD wanted = static_cast<DWORD>(std::min<std::size_t>(into.size(), 1u << 30));
  DWORD read = 0;
  if (!ReadFile(m_file, into.data(), wanted, &read, nullptr)) {
    Error::Set(error, "cannot read \"" + m_path + "\": " + SystemErrorText(GetLastError()));
    return std::nullopt;
  }
  // A successful read may return fewer bytes than asked, or 0 at the end of the file.
  return read;
}

}  // namespace flashhost::win32
