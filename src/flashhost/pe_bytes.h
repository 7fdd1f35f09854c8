#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

// Little-endian fields of a module image, read and written byte by byte so that neither the
// host's byte order nor the alignment of a field in the image matters. Callers check the range
// first (Fits); these helpers do not.
namespace flashhost {

inline std::uint16_t LoadU16(const std::uint8_t* p) {
  return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}

inline std::uint32_t LoadU32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
         static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

inline std::uint64_t LoadU64(const std::uint8_t* p) {
  return LoadU32(p) | static_cast<std::uint64_t>(LoadU32(p + 4)) << 32;
}

inline void StoreU32(std::uint8_t* p, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

inline void StoreU64(std::uint8_t* p, std::uint64_t value) {
  for (int i = 0; i < 8; ++i) p[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

/// Whether `length` bytes at `offset` lie within `total` bytes. Every value comes from 32-bit
/// fields or sizes, so the sum cannot wrap in 64 bits; it is still not formed.
constexpr bool Fits(std::uint64_t offset, std::uint64_t length, std::uint64_t total) {
  return offset <= total && length <= total - offset;
}

/// "0x1A2B": how field values appear in error messages.
std::string Hex(std::uint64_t value);

/// The NUL-terminated 8-bit text at `offset` of `bytes`, without its NUL; nullopt when the
/// offset is outside or no NUL comes within `maxLength` bytes or before the end.
std::optional<std::string_view> TextAt(std::span<const std::uint8_t> bytes, std::uint64_t offset,
                                       std::size_t maxLength);

/// The longest name of a library or procedure the reader accepts. The limit is far above any
/// real name and bounds the work a hostile image can ask for with one long name used often.
inline constexpr std::size_t kMaxNameLength = 4096;

}  // namespace flashhost
