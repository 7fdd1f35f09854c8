#pragma once

#include <cstdint>
#include <span>

#include "flashhost/error.h"
#include "flashhost/pe_headers.h"

namespace flashhost {

/// Adds `delta` (the address the image is placed for, minus its ImageBase, modulo the size of an
/// address) to every address the image's base relocations name: type 3 (32-bit) in a PE32
/// image, type 10 (64-bit) in a PE32+ image. Type 0 pads a block and is skipped; any other type
/// refuses the image, as would applying a 32-bit add to a 64-bit address. Every block and
/// every address is checked against the directory and the image first.
bool ApplyRelocations(std::span<std::uint8_t> image, const PeHeaders& headers, std::uint64_t delta,
                      Error* error = nullptr);

}  // namespace flashhost
