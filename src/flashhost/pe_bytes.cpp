/*
 * Formats values as hexadecimal for error messages and reads NUL-terminated text from image bytes
 * with a bounded search.
 */
#include "flashhost/pe_bytes.h"

#include <algorithm>
#include <cstring>

namespace flashhost {

std::string Hex(std::uint64_t value) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string digits;
  // The do-while gives zero one digit, so Hex(0) is "0x0".
  do {
    digits.insert(digits.begin(), kDigits[value & 0xF]);
    value >>= 4;
  } while (value != 0);
  return "0x" + digits;
}

std::optional<std::string_view> TextAt(std::span<const std::uint8_t> bytes, std::uint64_t offset,
                                       std::size_t maxLength) {
  if (offset >= bytes.size()) return std::nullopt;
  // Searching maxLength + 1 bytes lets a text of exactly maxLength characters still find its NUL,
  // and never more bytes are searched than remain past offset.
  const std::size_t room = std::min<std::uint64_t>(bytes.size() - offset, maxLength + 1);
  const std::uint8_t* start = bytes.data() + offset;
  const void* end = std::memchr(start, 0, room);
  if (!end) return std::nullopt;
  return std::string_view(reinterpret_cast<const char*>(start),
                          static_cast<const std::uint8_t*>(end) - start);
}

}  // namespace flashhost
