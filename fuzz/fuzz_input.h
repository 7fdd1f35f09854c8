#pragma once

#include <QString>
#include <cstdint>
#include <cstring>

// How the fuzz targets take their bytes as text: UTF-8, or after a little-endian byte-order mark
// (FF FE) UTF-16 taken unit by unit, so that lone surrogates and other text no UTF-8 decoder
// gives reach the host as the engine's strings may.
namespace fuzz {

inline QString InputText(const uint8_t* data, size_t size) {
  if (size >= 2 && data[0] == 0xFF && data[1] == 0xFE) {
    // Copied unit by unit: no decoder in between to mend what the engine would not.
    QString text(static_cast<qsizetype>((size - 2) / 2), Qt::Uninitialized);
    std::memcpy(text.data(), data + 2, static_cast<size_t>(text.size()) * sizeof(char16_t));
    return text;
  }
  return QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
}

}  // namespace fuzz
