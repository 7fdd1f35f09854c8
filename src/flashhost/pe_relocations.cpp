/*
 * Applies base relocations to a mapped image. ApplyRelocations walks the relocation directory
 * block by block. Each block is an 8-byte header (page RVA, then SizeOfBlock) followed by 16-bit
 * entries, and delta is added to each address an entry names. The entry type must match the image
 * kind, and the width of each add comes from PointerSize. The first malformed block or entry
 * returns an error, after earlier entries have already been patched.
 */
#include "flashhost/pe_relocations.h"

#include <string>

#include "flashhost/pe_bytes.h"

namespace flashhost {

namespace {

constexpr std::uint32_t kBlockHeaderSize = 8;
constexpr std::uint16_t kTypeAbsolute = 0;
constexpr std::uint16_t kTypeHighLow = 3;
constexpr std::uint16_t kTypeDir64 = 10;

}  // namespace

bool ApplyRelocations(std::span<std::uint8_t> image, const PeHeaders& headers, std::uint64_t delta,
                      Error* error) {
  const DataDirectory& directory = headers.Directory(DirectoryIndex::Relocation);
  if (directory.rva == 0) return true;
  // ReadPeHeaders checked that the directory lies within the image.
  const std::uint64_t end = std::uint64_t{directory.rva} + directory.size;
  const std::uint16_t wantedType = headers.kind == PeKind::Pe32 ? kTypeHighLow : kTypeDir64;
  const std::uint32_t width = headers.PointerSize();
  std::uint64_t block = directory.rva;
  while (block < end) {
    // Messages are made only on failure: a large image has hundreds of thousands of entries.
    const auto where = [&] { return "relocation block at RVA " + Hex(block); };
    // The loop keeps block below end, so end - block cannot wrap, and the 8 header bytes are read
    // only once they lie inside the directory.
    if (end - block < kBlockHeaderSize) {
      return Error::Set(error,
                        where() + ": its 8-byte header runs past the directory's end " + Hex(end));
    }
    const std::uint32_t page = LoadU32(image.data() + block);
    const std::uint32_t blockSize = LoadU32(image.data() + block + 4);
    // A SizeOfBlock below 8, notably 0, would stop block from advancing at the bottom of the loop.
    // An odd size would end halfway through a 2-byte entry.
    if (blockSize < kBlockHeaderSize || blockSize % 2 != 0) {
      return Error::Set(error, where() + ": SizeOfBlock " + Hex(blockSize) +
                                   " is below its 8-byte header or odd");
    }
    if (blockSize > end - block) {
      return Error::Set(error, where() + ": SizeOfBlock " + Hex(blockSize) +
                                   " runs past the directory's end " + Hex(end));
    }
    // SizeOfBlock 0x10 gives (16 - 8) / 2 = 4 entries.
    const std::uint32_t count = (blockSize - kBlockHeaderSize) / 2;
    for (std::uint32_t i = 0; i < count; ++i) {
      const std::uint16_t entry = LoadU16(image.data() + block + kBlockHeaderSize + 2 * i);
      // The top 4 bits are the type and the low 12 bits are the offset within the page. Entry
      // 0x3ABC is type 3 at page + 0xABC.
      const std::uint16_t type = entry >> 12;
      if (type == kTypeAbsolute) continue;
      const std::uint64_t target = std::uint64_t{page} + (entry & 0xFFF);
      const auto which = [&] {
        return where() + ", entry " + std::to_string(i) + " (" + Hex(entry) + ")";
      };
      if (type != wantedType) {
        return Error::Set(error, which() + ": type " + std::to_string(type) +
                                     " is not applied in a " +
                                     (headers.kind == PeKind::Pe32 ? "PE32" : "PE32+") + " image");
      }
      if (!Fits(target, width, image.size())) {
        return Error::Set(error, which() + ": the address at RVA " + Hex(target) +
                                     " (VirtualAddress " + Hex(page) + ") is past SizeOfImage " +
                                     Hex(image.size()));
      }
      std::uint8_t* address = image.data() + target;
      if (width == 4) {
        // A PE32 address is 32 bits, so the add wraps modulo 2^32 and only delta's low 32 bits
        // matter.
        StoreU32(address, LoadU32(address) + static_cast<std::uint32_t>(delta));
      } else {
        StoreU64(address, LoadU64(address) + delta);
      }
    }
    // SizeOfBlock is at least 8 and no more than end - block, so block strictly grows and the walk
    // ends exactly at end.
    block += blockSize;
  }
  return true;
}

}  // namespace flashhost
