/*
 * Builds small Windows DLL images in memory, byte for byte, for tests of code that reads them. The
 * writer collects code, absolute-address slots, exports, imports and resources. Build() then lays
 * out the sections .text, .rdata (exports, then imports), .rsrc and .reloc at page-aligned RVAs,
 * writes the headers and section table, and copies each section's bytes at file-aligned offsets.
 * The returned PeImage records where the main structures landed, and its accessors map RVAs to
 * file offsets so tests can read and patch them. VersionResource makes a bare version resource
 * blob to add as a resource.
 */
#include "pe_image_writer.h"

#include <algorithm>
#include <cassert>
#include <map>
#include <stdexcept>

namespace test {

namespace {

constexpr std::uint32_t kFileAlignment = 0x200;
constexpr std::uint32_t kSectionAlignment = 0x1000;
// The NT headers start here, right after the DOS header, whose field at 0x3C points to this
// offset.
constexpr std::uint32_t kLfanew = 0x80;

// Rounds up to a multiple: AlignUp(0x201, 0x200) is 0x400, and 0 stays 0.
std::uint32_t AlignUp(std::uint32_t value, std::uint32_t alignment) {
  return (value + alignment - 1) / alignment * alignment;
}

// Writes `size` bytes little-endian and grows the vector with zeros as needed: Put(b, 4, 0x1234,
// 2) sets b[4] to 0x34 and b[5] to 0x12.
void Put(std::vector<std::uint8_t>& bytes, std::size_t offset, std::uint64_t value, int size) {
  if (bytes.size() < offset + size) bytes.resize(offset + size);
  for (int i = 0; i < size; ++i) bytes[offset + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

// Writes the text with a terminating NUL, growing the vector as needed.
void PutText(std::vector<std::uint8_t>& bytes, std::size_t offset, const std::string& text) {
  if (bytes.size() < offset + text.size() + 1) bytes.resize(offset + text.size() + 1);
  std::copy(text.begin(), text.end(), bytes.begin() + offset);
  bytes[offset + text.size()] = 0;
}

struct Section {
  const char* name;
  std::uint32_t rva;
  std::vector<std::uint8_t> bytes;
  // The unpadded length; the section table's raw size is this rounded up to kFileAlignment.
  std::uint32_t virtualSize;
  std::uint32_t characteristics;
};

// The export directory, with every name and forwarder text inside it, as linkers write it.
std::vector<std::uint8_t> ExportData(std::uint32_t rva, const std::vector<std::string>& names,
                                     const std::vector<std::uint32_t>& rvas,
                                     const std::vector<std::string>& forwards, PeImage* image) {
  const std::uint32_t count = static_cast<std::uint32_t>(names.size());
  // Layout after the 40-byte directory: the address table (4 bytes per export), the name pointers
  // (4 each), the ordinals (2 each), then the text. With two exports these start at 40, 48 and 56,
  // and the text at 60.
  const std::uint32_t functions = 40, nameTable = functions + 4 * count,
                      ordinals = nameTable + 4 * count;
  std::uint32_t text = ordinals + 2 * count;
  std::vector<std::uint8_t> bytes(text);
  Put(bytes, 20, count, 4);  // NumberOfFunctions
  Put(bytes, 24, count, 4);  // NumberOfNames
  Put(bytes, 28, rva + functions, 4);
  Put(bytes, 32, rva + nameTable, 4);
  Put(bytes, 36, rva + ordinals, 4);
  // Ordinal base 1, while the ordinal table holds plain indexes 0, 1, ...
  Put(bytes, 16, 1, 4);  // Base
  Put(bytes, 12, rva + text, 4);
  PutText(bytes, text, "test.dll");
  // Eight characters plus the NUL.
  text += 9;
  for (std::uint32_t i = 0; i < count; ++i) {
    Put(bytes, nameTable + 4 * i, rva + text, 4);
    PutText(bytes, text, names[i]);
    text += static_cast<std::uint32_t>(names[i].size()) + 1;
    Put(bytes, ordinals + 2 * i, i, 2);
    // A forwarder's address slot points at its text, which lies inside the export directory's
    // range; an RVA there is what marks an export as forwarded.
    if (forwards[i].empty()) {
      Put(bytes, functions + 4 * i, rvas[i], 4);
    } else {
      Put(bytes, functions + 4 * i, rva + text, 4);
      PutText(bytes, text, forwards[i]);
      text += static_cast<std::uint32_t>(forwards[i].size()) + 1;
    }
  }
  // Recorded so tests can find and patch these tables.
  image->exports = rva;
  image->exportFunctions = rva + functions;
  image->exportNames = rva + nameTable;
  image->exportOrdinals = rva + ordinals;
  return bytes;
}

// Descriptors, then per library its lookup table, address table, hint/name records and name.
void AppendImports(std::vector<std::uint8_t>& bytes, std::uint32_t sectionRva,
                   const std::vector<PeImport>& imports, std::uint32_t width, PeImage* image) {
  // The descriptors start 8-aligned after whatever the section holds already: 20 bytes each, plus
  // the zero descriptor that ends the list.
  const std::uint32_t descriptors = AlignUp(static_cast<std::uint32_t>(bytes.size()), 8);
  std::uint32_t at = descriptors + 20 * static_cast<std::uint32_t>(imports.size() + 1);
  image->imports = sectionRva + descriptors;
  // The top bit of a thunk: 0x80000000 for 4-byte thunks and 0x8000000000000000 for 8-byte ones.
  const std::uint64_t ordinalFlag = std::uint64_t{1} << (8 * width - 1);
  for (std::size_t d = 0; d < imports.size(); ++d) {
    const PeImport& import = imports[d];
    const std::uint32_t count = static_cast<std::uint32_t>(import.procedures.size());
    // Each library gets a lookup table and an address table of count + 1 entries; the extra entry
    // is the zero terminator, left as zeros from resizing.
    const std::uint32_t lookup = at, addresses = lookup + (count + 1) * width;
    at = addresses + (count + 1) * width;
    const std::uint32_t descriptor = descriptors + 20 * static_cast<std::uint32_t>(d);
    // Without a lookup table the descriptor's first field is 0, and only the address table names
    // the procedures.
    const bool hasLookup = import.bound || import.lookupTable;
    Put(bytes, descriptor, hasLookup ? sectionRva + lookup : 0, 4);
    // A time stamp of 0xFFFFFFFF marks the library as bound.
    Put(bytes, descriptor + 4, import.bound ? 0xFFFFFFFF : 0, 4);
    Put(bytes, descriptor + 16, sectionRva + addresses, 4);
    image->lookupTables.push_back(hasLookup ? sectionRva + lookup : 0);
    image->addressTables.push_back(sectionRva + addresses);
    for (std::uint32_t i = 0; i < count; ++i) {
      std::uint64_t thunk;
      if (const auto* ordinal = std::get_if<std::uint16_t>(&import.procedures[i])) {
        thunk = ordinalFlag | *ordinal;
      } else {
        // Hint/name records start on even offsets; each takes 2 bytes of hint (here the index),
        // the name and its NUL, hence the 3.
        at = AlignUp(at, 2);
        thunk = sectionRva + at;
        Put(bytes, at, i, 2);  // hint
        PutText(bytes, at + 2, std::get<std::string>(import.procedures[i]));
        at += 3 + static_cast<std::uint32_t>(std::get<std::string>(import.procedures[i]).size());
      }
      if (hasLookup) Put(bytes, lookup + i * width, thunk, static_cast<int>(width));
      // A bound table holds addresses from an earlier binding: none that names a procedure.
      Put(bytes, addresses + i * width, import.bound ? 0x7FFFFFF0 - i : thunk,
          static_cast<int>(width));
    }
    Put(bytes, addresses + count * width, 0, static_cast<int>(width));
    // The library's name follows its hint/name records.
    Put(bytes, descriptor + 12, sectionRva + at, 4);
    PutText(bytes, at, import.library);
    at += static_cast<std::uint32_t>(import.library.size()) + 1;
  }
  // The descriptor that ends the list: 20 zero bytes.
  const std::size_t end = descriptors + 20 * imports.size();
  // Grows the section to hold the terminating descriptor; resize fills it with zeros.
  if (bytes.size() < end + 20) bytes.resize(end + 20);
}

// Root, then every type's directory, then every name's, then the data entries, the names' text
// and the data: each directory before the ones it leads to.
std::vector<std::uint8_t> ResourceData(std::uint32_t rva, const std::vector<PeResource>& all,
                                       PeImage* image) {
  using flashhost::ResourceId;
  // Named entries come before identifiers in a directory; otherwise in the order added.
  const auto ordered = [](std::vector<ResourceId> ids) {
    // Stable, so named entries and then identifiers each keep the order they were added in.
    std::stable_partition(ids.begin(), ids.end(), [](const ResourceId& id) { return !id.IsId(); });
    return ids;
  };
  // The distinct types in first-seen order, then per type its distinct names and per name the
  // resources in added order, one per language.
  std::vector<ResourceId> types;
  for (const PeResource& r : all) {
    if (std::find(types.begin(), types.end(), r.type) == types.end()) types.push_back(r.type);
  }
  types = ordered(types);
  std::vector<std::vector<ResourceId>> names(types.size());
  std::vector<std::vector<std::vector<const PeResource*>>> languages(types.size());
  for (std::size_t t = 0; t < types.size(); ++t) {
    for (const PeResource& r : all) {
      if (r.type == types[t] &&
          std::find(names[t].begin(), names[t].end(), r.name) == names[t].end()) {
        names[t].push_back(r.name);
      }
    }
    names[t] = ordered(names[t]);
    for (const ResourceId& name : names[t]) {
      auto& list = languages[t].emplace_back();
      for (const PeResource& r : all) {
        if (r.type == types[t] && r.name == name) list.push_back(&r);
      }
    }
  }

  std::vector<std::uint8_t> bytes;
  // The root is a 16-byte header plus 8 bytes per entry; type directories follow it, then name
  // directories. For two types with 1 and 3 names, the type directories sit at 32 and 56 and the
  // name directories start at 96.
  std::uint32_t nextDirectory = 16 + 8 * static_cast<std::uint32_t>(types.size());
  std::vector<std::uint32_t> typeDirs, nameDirs;
  for (std::size_t t = 0; t < types.size(); ++t) {
    typeDirs.push_back(nextDirectory);
    nextDirectory += 16 + 8 * static_cast<std::uint32_t>(names[t].size());
  }
  for (std::size_t t = 0; t < types.size(); ++t) {
    for (const auto& list : languages[t]) {
      nameDirs.push_back(nextDirectory);
      nextDirectory += 16 + 8 * static_cast<std::uint32_t>(list.size());
    }
  }
  // Then one 16-byte data entry per resource, then the name strings and data.
  std::uint32_t dataEntries = nextDirectory;
  std::uint32_t text = dataEntries + 16 * static_cast<std::uint32_t>(all.size());
  bytes.resize(text);

  // A name string is written once, however many directories use it; nameField returns an
  // identifier as is, or the string's offset with the high bit set.
  std::map<std::u16string, std::uint32_t> strings;
  const auto nameField = [&](const ResourceId& id) -> std::uint32_t {
    if (id.IsId()) return id.id();
    auto [it, added] = strings.emplace(id.name(), text);
    if (added) {
      // A length-prefixed UTF-16 string: the count of code units, then the units, with no
      // terminator.
      Put(bytes, text, id.name().size(), 2);
      for (std::size_t i = 0; i < id.name().size(); ++i)
        Put(bytes, text + 2 + 2 * i, id.name()[i], 2);
      text += 2 + 2 * static_cast<std::uint32_t>(id.name().size());
    }
    return 0x80000000 | it->second;
  };
  const auto putDirectory = [&](std::uint32_t at, const std::vector<ResourceId>& ids,
                                const std::vector<std::uint32_t>& offsets) {
    const auto named = std::count_if(ids.begin(), ids.end(), [](auto& id) { return !id.IsId(); });
    // The named-entry count and the identifier count, at offsets 12 and 14 of the directory
    // header.
    Put(bytes, at + 12, named, 2);
    Put(bytes, at + 14, ids.size() - named, 2);
    for (std::size_t i = 0; i < ids.size(); ++i) {
      Put(bytes, at + 16 + 8 * i, nameField(ids[i]), 4);
      Put(bytes, at + 20 + 8 * i, offsets[i], 4);
    }
  };

  std::size_t nameDir = 0, dataEntry = 0;
  std::vector<std::pair<std::uint32_t, const PeResource*>> blobs;
  std::vector<std::uint32_t> typeOffsets;
  for (std::size_t t = 0; t < types.size(); ++t) {
    // The high bit marks an offset to a subdirectory; data entry offsets leave it clear.
    typeOffsets.push_back(0x80000000 | typeDirs[t]);
    std::vector<std::uint32_t> nameOffsets;
    for (std::size_t n = 0; n < names[t].size(); ++n, ++nameDir) {
      nameOffsets.push_back(0x80000000 | nameDirs[nameDir]);
      std::vector<ResourceId> languageIds;
      std::vector<std::uint32_t> entryOffsets;
      for (const PeResource* r : languages[t][n]) {
        languageIds.push_back(r->language);
        const std::uint32_t entry = dataEntries + 16 * static_cast<std::uint32_t>(dataEntry++);
        entryOffsets.push_back(entry);
        blobs.push_back({entry, r});
      }
      // Every offset was computed beforehand, so writing children before their parents only sets
      // the order in which name strings are appended.
      putDirectory(nameDirs[nameDir], languageIds, entryOffsets);
    }
    putDirectory(typeDirs[t], names[t], nameOffsets);
  }
  putDirectory(0, types, typeOffsets);
  for (const auto& [entry, r] : blobs) {
    // Each blob starts 8-aligned, and its data entry holds its RVA, not a section offset, followed
    // by its size.
    text = AlignUp(text, 8);
    Put(bytes, entry, rva + text, 4);
    Put(bytes, entry + 4, r->data.size(), 4);
    bytes.resize(std::max<std::size_t>(bytes.size(), text + r->data.size()));
    std::copy(r->data.begin(), r->data.end(), bytes.begin() + text);
    // The first resource of type 16, the version resource type, is recorded for tests.
    if (r->type == ResourceId(16) && image->versionResource == 0)
      image->versionResource = rva + text;
    text += static_cast<std::uint32_t>(r->data.size());
  }
  image->resources = rva;
  return bytes;
}

// Blocks per 4 KiB page, each padded with a type-0 entry to a multiple of four bytes.
std::vector<std::uint8_t> RelocationData(std::vector<std::uint32_t> slots, std::uint16_t type) {
  // Sorted so that each page's slots are contiguous. For type 3 and slots 0x1008, 0x1010 and
  // 0x2004: block 0x1000 with entries 0x3008 and 0x3010, size 12; then block 0x2000 with 0x3004
  // and a padding entry, size 12.
  std::sort(slots.begin(), slots.end());
  std::vector<std::uint8_t> bytes;
  for (std::size_t i = 0; i < slots.size();) {
    const std::uint32_t page = slots[i] & ~0xFFFu;
    const std::size_t block = bytes.size();
    std::uint32_t entries = 0;
    for (; i < slots.size() && (slots[i] & ~0xFFFu) == page; ++i, ++entries) {
      Put(bytes, block + 8 + 2 * entries, type << 12 | (slots[i] & 0xFFF), 2);
    }
    // An odd count gets a zero entry so the block size stays a multiple of four.
    if (entries % 2) Put(bytes, block + 8 + 2 * entries++, 0, 2);
    Put(bytes, block, page, 4);
    Put(bytes, block + 4, 8 + 2 * entries, 4);
  }
  return bytes;
}

std::uint32_t Get(const std::vector<std::uint8_t>& bytes, std::size_t offset, int size) {
  std::uint32_t value = 0;
  // Little-endian; at() throws std::out_of_range past the end of the bytes.
  for (int i = 0; i < size; ++i) value |= std::uint32_t{bytes.at(offset + i)} << (8 * i);
  return value;
}

}  // namespace

std::uint32_t PeImage::FileOffset(std::uint32_t rva) const {
  // Reads the section count from the file header, then finds the section whose file bytes hold the
  // RVA: for a section at 0x1000 whose raw data is at 0x400, RVA 0x1010 maps to 0x410.
  const std::uint32_t sections = Get(bytes, ntHeaders + 6, 2);
  for (std::uint32_t i = 0; i < sections; ++i) {
    const std::uint32_t at = sectionTable + 40 * i;
    const std::uint32_t va = Get(bytes, at + 12, 4), rawSize = Get(bytes, at + 16, 4),
                        raw = Get(bytes, at + 20, 4);
    // Only the raw size counts, so an RVA in a section's memory-only tail has no file offset.
    if (rva >= va && rva < va + rawSize) return raw + (rva - va);
  }
  // Below the end of the section table, RVAs and file offsets coincide.
  if (rva < sectionTable + 40 * sections) return rva;  // the headers
  throw std::out_of_range("RVA " + std::to_string(rva) + " is in no section's file bytes");
}

std::uint16_t PeImage::U16(std::uint32_t rva) const {
  return static_cast<std::uint16_t>(Get(bytes, FileOffset(rva), 2));
}
std::uint32_t PeImage::U32(std::uint32_t rva) const { return Get(bytes, FileOffset(rva), 4); }
void PeImage::PutU16(std::uint32_t rva, std::uint16_t value) {
  Put(bytes, FileOffset(rva), value, 2);
}
void PeImage::PutU32(std::uint32_t rva, std::uint32_t value) {
  Put(bytes, FileOffset(rva), value, 4);
}
void PeImage::PutU64(std::uint32_t rva, std::uint64_t value) {
  Put(bytes, FileOffset(rva), value, 8);
}

// The image base depends on the kind, and AddAddress writes addresses relative to it.
PeImageWriter::PeImageWriter(flashhost::PeKind kind)
    : m_kind(kind), m_imageBase(kind == flashhost::PeKind::Pe32 ? 0x10000000 : 0x180000000) {}

std::uint32_t PeImageWriter::AddCode(std::span<const std::uint8_t> bytes) {
  // The RVA the bytes will have, since Build() always places .text first at kCodeRva.
  const std::uint32_t rva = kCodeRva + static_cast<std::uint32_t>(m_code.size());
  m_code.insert(m_code.end(), bytes.begin(), bytes.end());
  return rva;
}

std::uint32_t PeImageWriter::AddAddress(std::uint32_t targetRva) {
  const int width = m_kind == flashhost::PeKind::Pe32 ? 4 : 8;
  const std::size_t at = m_code.size();
  // The absolute address for the preferred base: for PE32, target 0x1010 becomes 0x10001010, 4
  // bytes wide; for PE32+ it is 8 bytes wide. The slot's RVA is kept for the relocation table.
  Put(m_code, at, m_imageBase + targetRva, width);
  const std::uint32_t rva = kCodeRva + static_cast<std::uint32_t>(at);
  m_addressSlots.push_back(rva);
  return rva;
}

void PeImageWriter::AddExport(std::string name, std::uint32_t rva) {
  m_exports.push_back({std::move(name), rva, {}});
}

void PeImageWriter::AddForwardedExport(std::string name, std::string target) {
  // A forwarded export has no RVA of its own; ExportData points it at its text.
  m_exports.push_back({std::move(name), 0, std::move(target)});
}

PeImage PeImageWriter::Build() const {
  const bool pe32 = m_kind == flashhost::PeKind::Pe32;
  const std::uint32_t width = pe32 ? 4 : 8;
  PeImage image;
  std::vector<Section> sections;
  std::uint32_t nextRva = kCodeRva;
  const auto addSection = [&](const char* name, std::vector<std::uint8_t> bytes,
                              std::uint32_t characteristics) {
    const std::uint32_t size = static_cast<std::uint32_t>(bytes.size());
    sections.push_back({name, nextRva, std::move(bytes), size, characteristics});
    // Every section takes at least one page: .text at 0x1000 with 0x1234 bytes moves the next RVA
    // to 0x3000.
    nextRva = AlignUp(nextRva + std::max<std::uint32_t>(size, 1), kSectionAlignment);
    return sections.back().rva;
  };

  // The code's addresses are written as for ImageBase already; relocations name them.
  addSection(".text", m_code.empty() ? std::vector<std::uint8_t>{0xC3} : m_code, 0x60000020);
  std::uint32_t exportSize = 0;
  // Exports and imports share one .rdata section, which exists only when there is at least one of
  // them; empty code became a single 0xC3 byte above.
  if (!m_exports.empty() || !m_imports.empty()) {
    std::vector<std::uint8_t> rdata;
    if (!m_exports.empty()) {
      std::vector<std::string> names, forwards;
      std::vector<std::uint32_t> rvas;
      for (const Export& e : m_exports) {
        names.push_back(e.name);
        rvas.push_back(e.rva);
        forwards.push_back(e.forwardTo);
      }
      rdata = ExportData(nextRva, names, rvas, forwards, &image);
      // The export directory's size covers only the export part, forwarder text included, and not
      // the imports appended after it.
      exportSize = static_cast<std::uint32_t>(rdata.size());
    }
    if (!m_imports.empty()) AppendImports(rdata, nextRva, m_imports, width, &image);
    addSection(".rdata", std::move(rdata), 0x40000040);
  }
  if (!m_resources.empty()) {
    addSection(".rsrc", ResourceData(nextRva, m_resources, &image), 0x40000040);
  }
  std::uint32_t relocationSize = 0;
  if (!m_addressSlots.empty()) {
    // Relocation type 3 patches 4-byte addresses and type 10 patches 8-byte ones, matching
    // AddAddress's width.
    std::vector<std::uint8_t> relocations = RelocationData(m_addressSlots, pe32 ? 3 : 10);
    relocationSize = static_cast<std::uint32_t>(relocations.size());
    image.relocations = addSection(".reloc", std::move(relocations), 0x42000040);
  }

  // Headers: DOS header, signature, file header, optional header, section table.
  std::vector<std::uint8_t>& bytes = image.bytes;
  const std::uint32_t optionalSize = pe32 ? 224 : 240;
  image.ntHeaders = kLfanew;
  // The 4-byte signature plus the 20-byte file header.
  image.optionalHeader = kLfanew + 24;
  image.sectionTable = image.optionalHeader + optionalSize;
  // The section table comes last in the headers, and the whole is padded to the file alignment,
  // where the first section's bytes begin.
  const std::uint32_t headersSize = AlignUp(
      image.sectionTable + 40 * static_cast<std::uint32_t>(sections.size()), kFileAlignment);
  bytes.assign(headersSize, 0);
  Put(bytes, 0, 0x5A4D, 2);
  Put(bytes, 0x3C, kLfanew, 4);
  Put(bytes, kLfanew, 0x00004550, 4);
  const std::uint32_t fileHeader = kLfanew + 4;
  Put(bytes, fileHeader, pe32 ? 0x014C : 0x8664, 2);
  Put(bytes, fileHeader + 2, sections.size(), 2);
  Put(bytes, fileHeader + 16, optionalSize, 2);
  Put(bytes, fileHeader + 18, pe32 ? 0x2102 : 0x2022, 2);  // a DLL
  const std::uint32_t o = image.optionalHeader;
  // The optional header's magic differs between PE32 and PE32+.
  Put(bytes, o, pe32 ? 0x10B : 0x20B, 2);
  Put(bytes, o + 16, m_entryPoint, 4);
  Put(bytes, o + 20, kCodeRva, 4);
  // PE32 has a 4-byte field at 24 before ImageBase; PE32+ widens ImageBase to 8 bytes there.
  Put(bytes, o + (pe32 ? 28 : 24), m_imageBase, static_cast<int>(width));
  Put(bytes, o + 32, kSectionAlignment, 4);
  Put(bytes, o + 36, kFileAlignment, 4);
  Put(bytes, o + 40, 6, 2);  // operating system and subsystem versions
  Put(bytes, o + 48, 6, 2);
  // nextRva is already past the last section and page-aligned.
  Put(bytes, o + 56, nextRva, 4);  // SizeOfImage
  Put(bytes, o + 60, headersSize, 4);
  Put(bytes, o + 68, 2, 2);     // the GUI subsystem
  Put(bytes, o + 70, 0x40, 2);  // may be placed anywhere
  // The data directories follow the fixed fields; their count, 16, sits just before them. Entries
  // used: 0 exports, 1 imports, 2 resources, 5 base relocations (offset 40).
  const std::uint32_t directories = o + (pe32 ? 96 : 112);
  Put(bytes, directories - 4, 16, 4);
  if (!m_exports.empty()) {
    Put(bytes, directories, image.exports, 4);
    Put(bytes, directories + 4, exportSize, 4);
  }
  if (!m_imports.empty()) {
    Put(bytes, directories + 8, image.imports, 4);
    // The import size covers every descriptor, the terminating one included.
    Put(bytes, directories + 12, 20 * (m_imports.size() + 1), 4);
  }
  for (const Section& s : sections) {
    if (std::string(s.name) == ".rsrc") {
      Put(bytes, directories + 16, s.rva, 4);
      Put(bytes, directories + 20, s.bytes.size(), 4);
    }
  }
  if (relocationSize != 0) {
    Put(bytes, directories + 40, image.relocations, 4);
    Put(bytes, directories + 44, relocationSize, 4);
  }
  for (std::size_t i = 0; i < sections.size(); ++i) {
    const Section& s = sections[i];
    const std::uint32_t at = image.sectionTable + 40 * static_cast<std::uint32_t>(i);
    // Each section's raw data goes at the current end of the file, which stays file-aligned
    // because the headers and every raw size are.
    const std::uint32_t raw = static_cast<std::uint32_t>(bytes.size());
    const std::uint32_t rawSize =
        AlignUp(static_cast<std::uint32_t>(s.bytes.size()), kFileAlignment);
    // The name is copied without a NUL into the 8-byte field, zero-filled by the earlier assign.
    std::copy(s.name, s.name + std::string(s.name).size(), bytes.begin() + at);
    Put(bytes, at + 8, s.virtualSize, 4);
    Put(bytes, at + 12, s.rva, 4);
    Put(bytes, at + 16, rawSize, 4);
    Put(bytes, at + 20, raw, 4);
    Put(bytes, at + 36, s.characteristics, 4);
    // Pads with zeros up to the aligned raw size before copying the bytes in.
    bytes.resize(raw + rawSize, 0);
    std::copy(s.bytes.begin(), s.bytes.end(), bytes.begin() + raw);
  }
  return image;
}

std::vector<std::uint8_t> VersionResource(std::uint32_t fileMs, std::uint32_t fileLs,
                                          std::uint32_t productMs, std::uint32_t productLs) {
  // wLength, wValueLength, wType, L"VS_VERSION_INFO", padding to 4 bytes, VS_FIXEDFILEINFO.
  std::vector<std::uint8_t> bytes(40 + 52, 0);
  // The total length, 92, then 52 for the size of the fixed file info, then a type of 0; the key
  // starts at 6, and its terminator and padding stay zero up to 40.
  Put(bytes, 0, bytes.size(), 2);
  Put(bytes, 2, 52, 2);
  const std::u16string key = u"VS_VERSION_INFO";
  for (std::size_t i = 0; i < key.size(); ++i) Put(bytes, 6 + 2 * i, key[i], 2);
  // The fixed info's signature and structure version, then the file and product versions; the
  // remaining fixed fields stay zero.
  Put(bytes, 40, 0xFEEF04BD, 4);
  Put(bytes, 44, 0x00010000, 4);
  Put(bytes, 48, fileMs, 4);
  Put(bytes, 52, fileLs, 4);
  Put(bytes, 56, productMs, 4);
  Put(bytes, 60, productLs, 4);
  return bytes;
}

}  // namespace test
