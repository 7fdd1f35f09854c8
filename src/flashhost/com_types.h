#pragma once

#include <cstdint>

// The few COM types the component's portable part speaks, with the layout of the real ones:
// the Windows layer converts them where it calls COM.
namespace flashhost {

using HResult = std::int32_t;

inline constexpr HResult kSOk = 0;
inline constexpr HResult kEFail = static_cast<HResult>(0x80004005);

struct Guid {
  std::uint32_t data1 = 0;
  std::uint16_t data2 = 0;
  std::uint16_t data3 = 0;
  std::uint8_t data4[8] = {};

  bool operator==(const Guid&) const = default;
};

/// The Flash player class, {D27CDB6E-AE6D-11CF-96B8-444553540000}.
inline constexpr Guid kFlashClassId{
    0xD27CDB6E, 0xAE6D, 0x11CF, {0x96, 0xB8, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};
/// IClassFactory, {00000001-0000-0000-C000-000000000046}.
inline constexpr Guid kClassFactoryId{
    0x00000001, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
/// IOleObject, {00000112-0000-0000-C000-000000000046}: what the player control asks for.
inline constexpr Guid kOleObjectId{
    0x00000112, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

}  // namespace flashhost
