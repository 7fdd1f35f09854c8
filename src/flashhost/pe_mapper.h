#pragma once

#include <cstdint>
#include <span>

#include "flashhost/error.h"
#include "flashhost/pe_headers.h"

namespace flashhost {

/// Copies the headers and each section's bytes of the module file `file` into `image`
/// (SizeOfImage bytes, all zero before): SizeOfHeaders bytes to the start, and min(VirtualSize,
/// SizeOfRawData) bytes of each section from PointerToRawData to its VirtualAddress; the rest of
/// a section stays zero. Refuses bytes that lie past the end of the file.
bool MapImage(std::span<const std::uint8_t> file, const PeHeaders& headers,
              std::span<std::uint8_t> image, Error* error = nullptr);

}  // namespace flashhost
