#pragma once

#include <cstdint>

// The few COM types the component's portable part speaks, with the layout of the real ones:
// the Windows layer converts them where it calls COM.
namespace flashhost {

using HResult = std::int32_t;

inline constexpr HResult kSOk = 0;
inline constexpr HResult kSFalse = 1;
inline constexpr HResult kENotImpl = static_cast<HResult>(0x80004001);
inline constexpr HResult kENoInterface = static_cast<HResult>(0x80004002);
inline constexpr HResult kEPointer = static_cast<HResult>(0x80004003);
inline constexpr HResult kEFail = static_cast<HResult>(0x80004005);
inline constexpr HResult kEUnexpected = static_cast<HResult>(0x8000FFFF);
inline constexpr HResult kEOutOfMemory = static_cast<HResult>(0x8007000E);
inline constexpr HResult kEInvalidArg = static_cast<HResult>(0x80070057);
/// A bind that goes on after the call: its data reaches the bind-status callback.
inline constexpr HResult kMkSAsynchronous = 0x000401E8;
/// A bind that found nothing to bind to.
inline constexpr HResult kMkENoStorage = static_cast<HResult>(0x800401ED);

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
/// The component's content provider interface, {58245B0F-C1F8-4D38-B411-F4EBE2A76590}.
inline constexpr Guid kContentProviderId{
    0x58245B0F, 0xC1F8, 0x4D38, {0xB4, 0x11, 0xF4, 0xEB, 0xE2, 0xA7, 0x65, 0x90}};
/// The interface through which the content manager reaches a player control,
/// {911FA1AF-CDB2-45ED-8271-566200000076}.
inline constexpr Guid kFlashPlayerControlBaseId{
    0x911FA1AF, 0xCDB2, 0x45ED, {0x82, 0x71, 0x56, 0x62, 0x00, 0x00, 0x00, 0x76}};

}  // namespace flashhost
