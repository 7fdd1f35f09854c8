/*
 * Fills a mapped image's import address tables in place. It walks the import descriptors from the
 * import directory until one with Name 0. For each descriptor it calls BeginLibrary, then reads a
 * zero-ended table of entries, turns each entry into an ordinal or a name, asks resolver.Resolve
 * for its address and writes that into the address-table slot of the same index. Every read and
 * write is checked against the image's size first. On failure the error is set, and slots already
 * written keep their new values.
 */
#include "flashhost/pe_imports.h"

#include <string>

#include "flashhost/pe_bytes.h"

namespace flashhost {

namespace {

constexpr std::uint32_t kDescriptorSize = 20;

// Entries of both tables are as wide as an image address: 4 or 8 bytes.
std::uint64_t LoadAddress(const std::uint8_t* p, std::uint32_t width) {
  return width == 4 ? LoadU32(p) : LoadU64(p);
}

void StoreAddress(std::uint8_t* p, std::uint32_t width, std::uint64_t value) {
  if (width == 4) {
    StoreU32(p, static_cast<std::uint32_t>(value));
  } else {
    StoreU64(p, value);
  }
}

}  // namespace

bool ResolveImports(std::span<std::uint8_t> image, const PeHeaders& headers,
                    ImportResolver& resolver, Error* error) {
  const DataDirectory& directory = headers.Directory(DirectoryIndex::Import);
  if (directory.rva == 0) return true;
  const std::uint32_t width = headers.PointerSize();
  // The top bit of an entry: 0x80000000 in PE32, 0x8000000000000000 in PE32+.
  const std::uint64_t ordinalFlag = std::uint64_t{1} << (8 * width - 1);
  // Tables that share entries could make the walk square in the image's size; an image has
  // room for at most this many entries that do not.
  std::uint64_t entriesLeft = image.size() / width;
  for (std::uint64_t index = 0;; ++index) {
    const std::uint64_t descriptor = directory.rva + index * kDescriptorSize;
    if (!Fits(descriptor, kDescriptorSize, image.size())) {
      return Error::Set(error, "import descriptor " + std::to_string(index) + " at RVA " +
                                   Hex(descriptor) +
                                   " is past the image: no descriptor with Name 0 ends the list");
    }
    const std::uint8_t* fields = image.data() + descriptor;
    const std::uint32_t nameRva = LoadU32(fields + 12);
    if (nameRva == 0) return true;
    const std::uint32_t lookupRva = LoadU32(fields);
    const std::uint32_t timeStamp = LoadU32(fields + 4);
    const std::uint32_t addressRva = LoadU32(fields + 16);
    const std::string which = "import descriptor " + std::to_string(index);
    const std::optional<std::string_view> name = TextAt(image, nameRva, kMaxNameLength);
    if (!name) {
      return Error::Set(error, which + ": Name RVA " + Hex(nameRva) +
                                   " is past the image or its text does not end within " +
                                   std::to_string(kMaxNameLength) + " bytes");
    }
    // A copy: the table writes below may land on the name's bytes.
    const std::string library(*name);
    const std::string where = which + " (\"" + library + "\")";
    if (addressRva == 0) return Error::Set(error, where + ": FirstThunk is 0");
    // In PE, a nonzero TimeDateStamp marks the address table as bound, holding addresses rather
    // than names, so the entries must come from OriginalFirstThunk. With 0, the address table
    // itself is read, and each entry is overwritten right after it is read.
    if (timeStamp != 0 && lookupRva == 0) {
      return Error::Set(error,
                        where + ": OriginalFirstThunk is 0 with TimeDateStamp " + Hex(timeStamp));
    }
    const std::uint64_t walkedRva = timeStamp != 0 ? lookupRva : addressRva;
    resolver.BeginLibrary(library);
    for (std::uint64_t i = 0;; ++i) {
      const std::uint64_t entry = walkedRva + i * width;
      if (!Fits(entry, width, image.size())) {
        return Error::Set(error, where + ": entry " + std::to_string(i) + " at RVA " + Hex(entry) +
                                     " is past the image: no zero entry ends the table");
      }
      const std::uint64_t value = LoadAddress(image.data() + entry, width);
      if (value == 0) break;
      // Entry i of the walked table gives the procedure for slot i of the address table.
      const std::uint64_t slot = addressRva + i * width;
      if (!Fits(slot, width, image.size())) {
        return Error::Set(error, where + ": import address table entry " + std::to_string(i) +
                                     " at RVA " + Hex(slot) + " is past the image");
      }
      // The budget of image.size() / width entries (16384 for a 0x10000-byte PE32 image) is shared
      // by all descriptors. It is checked before the decrement, so it stops at 0 rather than
      // wrapping.
      if (entriesLeft-- == 0) {
        return Error::Set(error, where +
                                     ": the import tables hold more entries than the image "
                                     "has room for");
      }
      ImportedProcedure procedure;
      if (value & ordinalFlag) {
        // The cast keeps the low 16 bits, the ordinal, and drops the flag.
        procedure = ImportedProcedure::ByOrdinal(static_cast<std::uint16_t>(value));
      } else {
        // Bits 30 to 0 hold the RVA of the hint and name; in PE32+ the bits above must be 0.
        const std::optional<std::string_view> procedureName =
            value >> 31 ? std::nullopt : TextAt(image, value + 2, kMaxNameLength);
        if (!procedureName) {
          return Error::Set(error, where + ": entry " + std::to_string(i) + ": hint/name RVA " +
                                       Hex(value) +
                                       " is past the image or its name does not end within " +
                                       std::to_string(kMaxNameLength) + " bytes");
        }
        // The name was read two bytes past the entry's RVA, after its 16-bit hint.
        procedure = ImportedProcedure::ByName(*procedureName);
      }
      // Whatever Resolve returns is stored, 0 included.
      const std::uint64_t address = resolver.Resolve(library, procedure);
      // A PE32 slot holds 4 bytes, so a larger address such as 0x100000000 is refused rather than
      // cut.
      if (width == 4 && address > 0xFFFFFFFF) {
        return Error::Set(error, where + ": entry " + std::to_string(i) + ": address " +
                                     Hex(address) + " does not fit a PE32 image");
      }
      StoreAddress(image.data() + slot, width, address);
    }
  }
}

}  // namespace flashhost
