#pragma once

#include <QString>
#include <QStringView>
#include <optional>

#include "common/error.h"

// The protocol's two entity decoders. They differ because what they read differs:
// - DecodeEntities reads the command documents inside the movie's requests. The control wrote
//   them, so a reference it cannot read means a broken request: it fails with the fixed text the
//   host has always given, and the command is dropped.
// - DecodeEntitiesTolerantly reads the text of the host's own calls into the movie. The host
//   inserts some arguments unescaped (setOptions carries the options file as it stands), so a raw
//   "<" or a lone "&" is text like the rest and must reach the movie unchanged.
namespace bridge {

/// Decodes `&amp;`, `&lt;`, `&gt;`, `&quot;` and numeric references (`&#65;`, `&#x41;`, also
/// `$`, `X`, `0x`, `0X` prefixes, leading spaces and a sign). Any other use of "&" fails with
/// "Invalid HTML encoded character (&c) at position N", N being the UTF-16 index of the "&".
/// A numeric reference without ";" runs to the end of the input. *error is set only on failure.
std::optional<QString> DecodeEntities(const QString& input, vorn::Error* error = nullptr);

/// Decodes the five named entities (`&apos;` too) and numeric references to a valid code point
/// (`&#65;`, `&#x41;`); anything else, such as a lone "&", stays as it is. Linear in the input.
QString DecodeEntitiesTolerantly(QStringView text);

}  // namespace bridge
