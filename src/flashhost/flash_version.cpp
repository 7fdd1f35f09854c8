/*
 * Parses dotted version text into the two 32-bit halves of a FileVersion. ParseFileVersion splits
 * the text at each dot, checks only the first four parts with ParsePart and counts every part. A
 * bad part, or a count other than four, gives std::nullopt with a message through Error::Set.
 */
#include "flashhost/flash_version.h"

#include <string>

namespace flashhost {

namespace {

// Digits only: no sign, no blanks, nothing a looser number parser would let through.
std::optional<std::uint32_t> ParsePart(std::string_view part) {
  // At most five digits, so the loop cannot overflow 32 bits before the 65535 check.
  if (part.empty() || part.size() > 5) return std::nullopt;
  std::uint32_t value = 0;
  for (char c : part) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<std::uint32_t>(c - '0');
  }
  if (value > 0xFFFF) return std::nullopt;
  return value;
}

}  // namespace

std::optional<FileVersion> ParseFileVersion(std::string_view text, Error* error) {
  std::uint32_t values[4];
  std::size_t count = 0;
  std::size_t start = 0;
  while (true) {
    const std::size_t dot = text.find('.', start);
    const std::string_view part = text.substr(start, dot - start);
    if (count < 4) {
      const std::optional<std::uint32_t> value = ParsePart(part);
      if (!value) {
        Error::Set(error, "part " + std::to_string(count + 1) + " \"" + std::string(part) +
                              "\" of \"" + std::string(text) +
                              "\" is not a number from 0 to 65535");
        return std::nullopt;
      }
      values[count] = *value;
    }
    ++count;
    if (dot == std::string_view::npos) break;
    start = dot + 1;
  }
  if (count != 4) {
    Error::Set(error,
               "\"" + std::string(text) + "\" has " + std::to_string(count) + " parts, not 4");
    return std::nullopt;
  }
  return FileVersion{values[0] << 16 | values[1], values[2] << 16 | values[3]};
}

}  // namespace flashhost
