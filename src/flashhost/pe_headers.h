#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "flashhost/error.h"

namespace flashhost {

/// The two kinds of image the reader takes: 32-bit (x86) and 64-bit (x86-64).
enum class PeKind { Pe32, Pe32Plus };

inline constexpr std::uint16_t kMachineI386 = 0x014C;
inline constexpr std::uint16_t kMachineAmd64 = 0x8664;

/// The largest SizeOfImage and module file the reader accepts: several times any Flash module,
/// and a hostile header cannot ask for gigabytes.
inline constexpr std::uint32_t kMaxImageSize = 256u << 20;

/// The data directories the component uses.
enum class DirectoryIndex : std::size_t {
  Export = 0,
  Import = 1,
  Resource = 2,
  Relocation = 5,
};

struct DataDirectory {
  std::uint32_t rva = 0;
  std::uint32_t size = 0;
};

struct SectionHeader {
  std::string name;  // up to 8 characters
  std::uint32_t virtualSize = 0;
  std::uint32_t virtualAddress = 0;
  std::uint32_t sizeOfRawData = 0;
  std::uint32_t pointerToRawData = 0;
};

/// What the loader needs of an image's headers; every value checked against SizeOfImage.
struct PeHeaders {
  PeKind kind = PeKind::Pe32;
  std::uint16_t machine = 0;
  std::uint64_t imageBase = 0;
  std::uint32_t sizeOfImage = 0;
  std::uint32_t sizeOfHeaders = 0;
  std::uint32_t entryPointRva = 0;              // 0: no entry point
  std::array<DataDirectory, 16> directories{};  // those the image does not have are 0
  std::vector<SectionHeader> sections;

  const DataDirectory& Directory(DirectoryIndex index) const {
    return directories[static_cast<std::size_t>(index)];
  }
  /// The size of an address in the image: 4 or 8 bytes.
  std::uint32_t PointerSize() const { return kind == PeKind::Pe32 ? 4 : 8; }
};

/// Reads and checks the headers at the start of `bytes`, which hold either a module file or an
/// image mapped from one (the headers are the same in both): the DOS header and e_lfanew, the
/// signature, the file header, the optional header of a PE32 or PE32+ image with its machine,
/// the data directories the component uses, and the section table. Sections and directories
/// must lie within SizeOfImage; where a section's bytes lie in the file is the mapper's check.
bool ReadPeHeaders(std::span<const std::uint8_t> bytes, PeHeaders* headers, Error* error = nullptr);

/// ReadPeHeaders on a mapped image, whose headers its own relocations, or the module once it
/// runs, may have changed since loading: SizeOfImage, which every later check relies on, must
/// still be the size of the mapping.
bool ReadMappedHeaders(std::span<const std::uint8_t> image, PeHeaders* headers,
                       Error* error = nullptr);

/// "section 2 \".rdata\"": how errors name a section.
std::string SectionLabel(const PeHeaders& headers, std::size_t index);

}  // namespace flashhost
