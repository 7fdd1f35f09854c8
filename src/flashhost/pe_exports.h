#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "flashhost/error.h"

namespace flashhost {

/// The RVA of the export of the mapped `image` named exactly `name` (8-bit text, letter case
/// counts), the first in the name table. std::nullopt, with the reason in `error`, when there is
/// none, the export is forwarded to another module (its address would be text, not code), or
/// the export tables it reads are not within the image.
std::optional<std::uint32_t> FindExportRva(std::span<const std::uint8_t> image,
                                           std::string_view name, Error* error = nullptr);

/// The names the mapped `image` exports, in the order of its name table; none without an
/// export directory.
std::optional<std::vector<std::string>> ReadExportNames(std::span<const std::uint8_t> image,
                                                        Error* error = nullptr);

}  // namespace flashhost
