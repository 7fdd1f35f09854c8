#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "flashhost/error.h"
#include "flashhost/flash_version.h"
#include "flashhost/pe_resources.h"

namespace flashhost {

/// The product version of the mapped `image`, from its version resource (type 16, name 1, in
/// any language). std::nullopt when it has none; *error is set only when the resource tree or
/// the version block is malformed.
std::optional<FileVersion> ReadImageProductVersion(std::span<const std::uint8_t> image,
                                                   const Locales& locales, Error* error = nullptr);

/// The packed product version of the mapped `image`, or 0 when it has none or it cannot be read.
std::uint32_t ReadImageVersion(std::span<const std::uint8_t> image, const Locales& locales,
                               Error* error = nullptr);

}  // namespace flashhost
