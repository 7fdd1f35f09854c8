/*
 * Reads the product version from a mapped image's version resource, type 16 and name 1 in any
 * language. It checks the block's wLength against the resource's size and steps over the zero
 * padding after the 38-byte header. It then reads the two 32-bit halves of the product version
 * from VS_FIXEDFILEINFO. ReadImageVersion packs those halves into one value, with 0 for none.
 */
#include "flashhost/pe_version.h"

#include <string>

#include "flashhost/pe_bytes.h"

namespace flashhost {

namespace {

// wLength, wValueLength, wType and the key L"VS_VERSION_INFO" with its NUL.
constexpr std::uint32_t kHeaderSize = 38;
// VS_FIXEDFILEINFO, which follows the header after its alignment padding.
constexpr std::uint32_t kFixedInfoSize = 52;
// These follow the signature, the structure version and the two file-version words, at offsets 0,
// 4, 8 and 12.
constexpr std::uint32_t kProductVersionMsOffset = 16;
constexpr std::uint32_t kProductVersionLsOffset = 20;

}  // namespace

std::optional<FileVersion> ReadImageProductVersion(std::span<const std::uint8_t> image,
                                                   const Locales& locales, Error* error) {
  std::span<const std::uint8_t> data;
  if (!FindImageResourceAnyLanguage(image, kResourceTypeVersion, 1, locales, &data, error)) {
    return std::nullopt;
  }
  // The size is checked first, so a resource under 2 bytes is never read for wLength.
  if (data.size() < 2 || LoadU16(data.data()) < kHeaderSize || LoadU16(data.data()) > data.size()) {
    Error::Set(
        error,
        "version block: wLength " +
            (data.size() < 2 ? std::string("(missing)") : std::to_string(LoadU16(data.data()))) +
            " is shorter than its " + std::to_string(kHeaderSize) +
            "-byte header or longer than the resource's " + std::to_string(data.size()) + " bytes");
    return std::nullopt;
  }
  const std::uint32_t length = LoadU16(data.data());
  // Past the header, zero words are the padding that aligns the fixed information.
  std::uint32_t fixed = kHeaderSize;
  while (fixed + 2 <= length && LoadU16(data.data() + fixed) == 0) fixed += 2;
  // A 38-byte header padded by one zero word puts the fixed information at 40. Bytes 40 to 92 must
  // then lie within wLength.
  if (!Fits(fixed, kFixedInfoSize, length)) {
    Error::Set(error, "version block: the fixed file information at offset " +
                          std::to_string(fixed) + " runs past wLength " + std::to_string(length));
    return std::nullopt;
  }
  return FileVersion{LoadU32(data.data() + fixed + kProductVersionMsOffset),
                     LoadU32(data.data() + fixed + kProductVersionLsOffset)};
}

std::uint32_t ReadImageVersion(std::span<const std::uint8_t> image, const Locales& locales,
                               Error* error) {
  const std::optional<FileVersion> version = ReadImageProductVersion(image, locales, error);
  // 0 also covers a malformed block, so a caller that needs the cause must pass error.
  return version ? PackVersion(version->ms, version->ls) : 0;
}

}  // namespace flashhost
