/*
 * Checks a PE32 or PE32+ module's headers in a fixed order, each step proving in range the bytes
 * the next one reads: the DOS header and e_lfanew, the signature and file header, the optional
 * header and its machine, then the sizes, entry point, data directories and section table. The
 * optional header's Magic picks one OptionalLayout for the fields whose place differs between the
 * two kinds. A failed check returns through Fail with the reason and leaves *headers partly
 * filled. ReadMappedHeaders also requires SizeOfImage to equal the mapping's length.
 */
#include "flashhost/pe_headers.h"

#include <string_view>

#include "flashhost/pe_bytes.h"

namespace flashhost {

namespace {

constexpr std::uint32_t kDosHeaderSize = 64;
constexpr std::uint32_t kLfanewOffset = 0x3C;
constexpr std::uint32_t kFileHeaderSize = 20;
constexpr std::uint32_t kSectionHeaderSize = 40;
// The most sections the format allows.
constexpr std::uint32_t kMaxSections = 96;
constexpr std::uint32_t kMaxDirectories = 16;

// Where the fields the loader uses lie in each kind of optional header, and where its data
// directories start.
struct OptionalLayout {
  std::uint16_t magic;
  const char* name;
  std::uint16_t machine;
  // Offsets from the start of the optional header; ImageBase is read 4 bytes wide for PE32 and 8
  // for PE32+.
  std::uint32_t imageBase;
  std::uint32_t numberOfRvaAndSizes;
  std::uint32_t directories;
};
// In each kind the directories start right after the 4-byte NumberOfRvaAndSizes: 92 + 4 = 96 for
// PE32, and 108 + 4 = 112 for PE32+.
constexpr OptionalLayout kPe32Layout{0x10B, "PE32", kMachineI386, 28, 92, 96};
constexpr OptionalLayout kPe32PlusLayout{0x20B, "PE32+", kMachineAmd64, 24, 108, 112};
constexpr std::uint32_t kEntryPointOffset = 16;
constexpr std::uint32_t kSizeOfImageOffset = 56;
constexpr std::uint32_t kSizeOfHeadersOffset = 60;

// Indexed like DirectoryIndex; the null entries, 3 and 4, are directories the component does not
// use, so their ranges are not checked.
constexpr const char* kDirectoryNames[] = {"export", "import", "resource",
                                           nullptr,  nullptr,  "relocation"};

bool Fail(Error* error, std::string message) { return Error::Set(error, std::move(message)); }

std::string Bytes(std::uint64_t size) { return std::to_string(size) + " bytes"; }

// Reads the section table without range checks, because the caller has already proved that all
// count entries at table lie within bytes and has set sizeOfHeaders and sizeOfImage. The vector is
// sized first so SectionLabel can name section i by its name as soon as it is read.
bool ReadSections(std::span<const std::uint8_t> bytes, std::uint32_t table, std::uint32_t count,
                  PeHeaders* headers, Error* error) {
  headers->sections.resize(count);
  for (std::uint32_t i = 0; i < count; ++i) {
    const std::uint8_t* p = bytes.data() + table + i * kSectionHeaderSize;
    SectionHeader& section = headers->sections[i];
    const std::string_view name(reinterpret_cast<const char*>(p), 8);
    // The name field is 8 bytes, cut at the first NUL; an 8-character name has no NUL and keeps
    // all 8.
    section.name = name.substr(0, name.find('\0'));
    section.virtualSize = LoadU32(p + 8);
    section.virtualAddress = LoadU32(p + 12);
    section.sizeOfRawData = LoadU32(p + 16);
    section.pointerToRawData = LoadU32(p + 20);
    const std::string label = SectionLabel(*headers, i);
    // The headers are mapped first; a section over them would change what was checked.
    if (section.virtualAddress < headers->sizeOfHeaders) {
      return Fail(error, label + ": VirtualAddress " + Hex(section.virtualAddress) +
                             " lies within the headers (SizeOfHeaders " +
                             Hex(headers->sizeOfHeaders) + ")");
    }
    // For example, VirtualAddress 0x1000 with VirtualSize 0x2000 fails when SizeOfImage is 0x2800,
    // since 0x2000 is more than the 0x1800 left.
    if (!Fits(section.virtualAddress, section.virtualSize, headers->sizeOfImage)) {
      return Fail(error, label + ": VirtualAddress " + Hex(section.virtualAddress) +
                             " + VirtualSize " + Hex(section.virtualSize) +
                             " is past SizeOfImage " + Hex(headers->sizeOfImage));
    }
  }
  return true;
}

}  // namespace

std::string SectionLabel(const PeHeaders& headers, std::size_t index) {
  // Sections are counted from 1 in messages: index 1 is section 2.
  return "section " + std::to_string(index + 1) + " \"" + headers.sections[index].name + "\"";
}

bool ReadPeHeaders(std::span<const std::uint8_t> bytes, PeHeaders* headers, Error* error) {
  const std::uint64_t size = bytes.size();
  const std::uint8_t* data = bytes.data();
  // At least 64 bytes, so e_lfanew at 0x3C can be read.
  if (size < kDosHeaderSize) {
    return Fail(error,
                "the " + Bytes(size) + " are fewer than a DOS header's " + Bytes(kDosHeaderSize));
  }
  if (LoadU16(data) != 0x5A4D) return Fail(error, "e_magic " + Hex(LoadU16(data)) + " is not MZ");
  const std::uint32_t lfanew = LoadU32(data + kLfanewOffset);
  // Room for the 4-byte signature and the 20-byte file header, which the reads below take without
  // further checks.
  if (!Fits(lfanew, 4 + kFileHeaderSize, size)) {
    return Fail(error, "e_lfanew " + Hex(lfanew) + " is past the end (" + Bytes(size) + ")");
  }
  if (LoadU32(data + lfanew) != 0x00004550) {
    return Fail(error, "signature " + Hex(LoadU32(data + lfanew)) + " at e_lfanew " + Hex(lfanew) +
                           " is not PE");
  }
  const std::uint8_t* fileHeader = data + lfanew + 4;
  headers->machine = LoadU16(fileHeader);
  const std::uint32_t sectionCount = LoadU16(fileHeader + 2);
  const std::uint32_t optionalSize = LoadU16(fileHeader + 16);
  const std::uint64_t optionalOffset = lfanew + 4 + kFileHeaderSize;
  if (!Fits(optionalOffset, optionalSize, size)) {
    return Fail(error, "SizeOfOptionalHeader " + Hex(optionalSize) + " is past the end (" +
                           Bytes(size) + ")");
  }
  if (optionalSize < 2) {
    return Fail(error, "SizeOfOptionalHeader " + Hex(optionalSize) + " has no room for Magic");
  }
  const std::uint8_t* optional = data + optionalOffset;
  const std::uint16_t magic = LoadU16(optional);
  if (magic != kPe32Layout.magic && magic != kPe32PlusLayout.magic) {
    return Fail(error, "optional header Magic " + Hex(magic) +
                           " is neither PE32 (0x10B) nor "
                           "PE32+ (0x20B)");
  }
  const OptionalLayout& layout = magic == kPe32Layout.magic ? kPe32Layout : kPe32PlusLayout;
  headers->kind = magic == kPe32Layout.magic ? PeKind::Pe32 : PeKind::Pe32Plus;
  // Every fixed field read below, up to NumberOfRvaAndSizes, lies before the directories, so this
  // one check covers them all.
  if (optionalSize < layout.directories) {
    return Fail(error, "SizeOfOptionalHeader " + Hex(optionalSize) + " is shorter than the " +
                           Bytes(layout.directories) + " a " + layout.name +
                           " optional header has before its data directories");
  }
  // Relocation types and the entry call depend on the machine; an image of another machine is
  // not one this component can run.
  if (headers->machine != layout.machine) {
    return Fail(error, "Machine " + Hex(headers->machine) + " is not " + Hex(layout.machine) +
                           ", the machine of a " + layout.name + " image");
  }
  headers->imageBase = headers->kind == PeKind::Pe32 ? LoadU32(optional + layout.imageBase)
                                                     : LoadU64(optional + layout.imageBase);
  headers->entryPointRva = LoadU32(optional + kEntryPointOffset);
  headers->sizeOfImage = LoadU32(optional + kSizeOfImageOffset);
  headers->sizeOfHeaders = LoadU32(optional + kSizeOfHeadersOffset);
  const std::uint32_t directoryCount = LoadU32(optional + layout.numberOfRvaAndSizes);
  // Capping the count at 16 first keeps directoryCount * 8 from wrapping. The second test keeps
  // the entries read below within the optional header: PE32 with SizeOfOptionalHeader 224 holds 96
  // + 16 * 8 = 224 bytes exactly.
  if (directoryCount > kMaxDirectories || layout.directories + directoryCount * 8 > optionalSize) {
    return Fail(error, "NumberOfRvaAndSizes " + Hex(directoryCount) +
                           " is more than SizeOfOptionalHeader " + Hex(optionalSize) +
                           " has room for");
  }

  if (headers->sizeOfImage == 0 || headers->sizeOfImage > kMaxImageSize) {
    return Fail(
        error, "SizeOfImage " + Hex(headers->sizeOfImage) + " is 0 or above " + Hex(kMaxImageSize));
  }
  // At most 96 sections, so the table is at most 3840 bytes and tableEnd stays small.
  if (sectionCount > kMaxSections) {
    return Fail(error, "NumberOfSections " + std::to_string(sectionCount) + " is above " +
                           std::to_string(kMaxSections));
  }
  // The section table follows the optional header. SizeOfHeaders must cover it, and ReadSections
  // later requires every section to start at or past SizeOfHeaders.
  const std::uint64_t table = optionalOffset + optionalSize;
  const std::uint64_t tableEnd = table + sectionCount * kSectionHeaderSize;
  if (headers->sizeOfHeaders < tableEnd || headers->sizeOfHeaders > headers->sizeOfImage) {
    return Fail(error, "SizeOfHeaders " + Hex(headers->sizeOfHeaders) +
                           " does not hold the section table (ending at " + Hex(tableEnd) +
                           ") or is past SizeOfImage " + Hex(headers->sizeOfImage));
  }
  // SizeOfHeaders speaks of the mapped image, so this separately checks that the table lies within
  // the bytes actually given, which ReadSections reads unchecked.
  if (tableEnd > size) {
    return Fail(error, "NumberOfSections " + std::to_string(sectionCount) +
                           ": the section table is past the end (" + Bytes(size) + ")");
  }
  // An RVA of 0, meaning no entry point, passes.
  if (headers->entryPointRva >= headers->sizeOfImage) {
    return Fail(error, "AddressOfEntryPoint " + Hex(headers->entryPointRva) +
                           " is past SizeOfImage " + Hex(headers->sizeOfImage));
  }

  // Cleared so that directories past directoryCount read as 0 (absent), even when *headers is
  // reused.
  headers->directories = {};
  for (std::uint32_t i = 0; i < directoryCount; ++i) {
    const std::uint8_t* entry = optional + layout.directories + i * 8;
    headers->directories[i] = {LoadU32(entry), LoadU32(entry + 4)};
  }
  // Only export, import, resource and relocation are checked, and an RVA of 0 marks one as absent
  // whatever its size.
  for (std::size_t i = 0; i < std::size(kDirectoryNames); ++i) {
    const DataDirectory& directory = headers->directories[i];
    if (!kDirectoryNames[i] || directory.rva == 0) continue;
    if (!Fits(directory.rva, directory.size, headers->sizeOfImage)) {
      return Fail(error, std::string(kDirectoryNames[i]) + " directory RVA " + Hex(directory.rva) +
                             " + size " + Hex(directory.size) + " is past SizeOfImage " +
                             Hex(headers->sizeOfImage));
    }
  }
  // The cast keeps the value: table is below tableEnd, which is at most SizeOfHeaders, at most
  // SizeOfImage, and so at most 256 MiB.
  return ReadSections(bytes, static_cast<std::uint32_t>(table), sectionCount, headers, error);
}

bool ReadMappedHeaders(std::span<const std::uint8_t> image, PeHeaders* headers, Error* error) {
  if (!ReadPeHeaders(image, headers, error)) return false;
  if (headers->sizeOfImage != image.size()) {
    return Fail(error, "SizeOfImage " + Hex(headers->sizeOfImage) +
                           " in the mapped headers is not the image's size " + Hex(image.size()));
  }
  return true;
}

}  // namespace flashhost
