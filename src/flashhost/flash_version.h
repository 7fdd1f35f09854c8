#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "flashhost/error.h"

namespace flashhost {

/// A four-part version as its two 32-bit halves: MS = first << 16 | second, LS = third << 16 |
/// fourth, the layout of a module's product version.
struct FileVersion {
  std::uint32_t ms = 0;
  std::uint32_t ls = 0;

  bool operator==(const FileVersion&) const = default;
};

/// Reads "a.b.c.d" with four decimal parts of 0 to 65535; std::nullopt for anything else.
std::optional<FileVersion> ParseFileVersion(std::string_view text, Error* error = nullptr);

/// Packs a version into 32 bits, one byte per part from the major down. Parts are added, not
/// masked, modulo 2^32: a part above 255 carries into the byte above it, as the Flash
/// check always did, so 32.0.0.465 still has the major byte 32.
constexpr std::uint32_t PackVersion(std::uint32_t ms, std::uint32_t ls) {
  return ((((ms >> 16) * 256u + (ms & 0xFFFFu)) * 256u + (ls >> 16)) * 256u) + (ls & 0xFFFFu);
}

/// The major version of a packed version: its top byte.
constexpr std::uint8_t MajorVersion(std::uint32_t packed) {
  return static_cast<std::uint8_t>(packed >> 24);
}

}  // namespace flashhost
