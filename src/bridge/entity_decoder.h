#pragma once

#include <QString>
#include <optional>

namespace bridge {

/// Decodes `&amp;`, `&lt;`, `&gt;`, `&quot;` and numeric references (`&#65;`, `&#x41;`, also
/// `$`, `X`, `0x`, `0X` prefixes, leading spaces and a sign). Any other use of "&" fails with
/// "Invalid HTML encoded character (&c) at position N", N being the UTF-16 index of the "&".
/// A numeric reference without ";" runs to the end of the input. *error is set only on failure.
std::optional<QString> DecodeEntities(const QString& input, QString* error = nullptr);

}  // namespace bridge
