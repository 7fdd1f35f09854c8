/*
 * Converts text between UTF-8 and UTF-16 for wide Win32 calls, and turns system error codes into
 * readable messages.
 */
#include "flashhost/win32/win32_text.h"

namespace flashhost::win32 {

std::wstring Utf8ToWide(const std::string& text) {
  if (text.empty()) return {};
  // First pass measures, second fills. Empty input returns early, since a zero-length call would
  // also return 0. On failure the length is 0 and the result is empty.
  const int length =
      MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), length);
  return wide;
}

std::string WideToUtf8(const std::wstring& text) {
  if (text.empty()) return {};
  const int length = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                         nullptr, 0, nullptr, nullptr);
  std::string utf8(static_cast<std::size_t>(length), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), utf8.data(), length,
                      nullptr, nullptr);
  return utf8;
}

std::string SystemErrorText(DWORD code) {
  char* message = nullptr;
  // With ALLOCATE_BUFFER the system allocates the text and stores its pointer through the buffer
  // argument, hence &message. LocalFree releases it.
  const DWORD length = FormatMessageA(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, code, 0, reinterpret_cast<char*>(&message), 0, nullptr);
  std::string text = "error " + std::to_string(code);
  if (length != 0) {
    std::string words(message, length);
    // System messages end in a line break. Trailing CR, LF and spaces are trimmed, so the words
    // sit inside the parentheses. An unknown code gives just "error " and the number.
    while (!words.empty() && (words.back() == '\n' || words.back() == '\r' || words.back() == ' '))
      words.pop_back();
    if (!words.empty()) text += " (" + words + ")";
  }
  LocalFree(message);
  return text;
}

}  // namespace flashhost::win32
