#pragma once

#include <QString>
#include <QtGlobal>
#include <optional>

namespace flashhost {

/// A four-part version as its two 32-bit halves: MS = first << 16 | second, LS = third << 16 |
/// fourth, the layout of a module's product version.
struct FileVersion {
  quint32 ms = 0;
  quint32 ls = 0;
};

/// Reads "a.b.c.d" with four decimal parts of 0 to 65535; std::nullopt for anything else.
std::optional<FileVersion> ParseFileVersion(const QString& text);

/// Packs a version into 32 bits, one byte per part from the major down. Parts are added, not
/// masked, modulo 2^32: a part above 255 carries into the byte above it, as the Flash
/// check always did, so 32.0.0.465 still has the major byte 32.
constexpr quint32 PackVersion(quint32 ms, quint32 ls) {
  return ((((ms >> 16) * 256u + (ms & 0xFFFFu)) * 256u + (ls >> 16)) * 256u) + (ls & 0xFFFFu);
}

/// The major version of a packed version: its top byte.
constexpr quint8 MajorVersion(quint32 packed) { return static_cast<quint8>(packed >> 24); }

}  // namespace flashhost
