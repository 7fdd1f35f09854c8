/*
 * Reads the resource tree of a mapped image. The tree has three levels of directories (type, name,
 * language), and the last level's entries lead to data entries holding an RVA and a size. OpenTree
 * locates the tree through the image's headers, and small readers each bound one directory, name
 * or data entry against the tree's size. Their messages name the directory offset and the entry
 * index. FindImageResource follows one path down the tree, the any-language lookup repeats it over
 * a list of languages, and ListImageResources visits every entry under a budget on the total entry
 * count.
 */
#include "flashhost/pe_resources.h"

#include "flashhost/pe_bytes.h"
#include "flashhost/pe_headers.h"

namespace flashhost {

namespace {

constexpr std::uint32_t kDirectoryHeaderSize = 16;
constexpr std::uint32_t kEntrySize = 8;
constexpr std::uint32_t kDataEntrySize = 16;
// In an entry's Name: the name is text at this offset; in its OffsetToData: a subdirectory.
constexpr std::uint32_t kHighBit = 0x80000000;

// The resource directory of an image; the tree's offsets are relative to its start and must
// lie within its size.
struct Tree {
  std::span<const std::uint8_t> image;
  std::uint32_t root = 0;
  std::uint32_t size = 0;

  // No check here: every caller first proves with Fits that offset plus the bytes it reads lie
  // within size.
  const std::uint8_t* At(std::uint32_t offset) const { return image.data() + root + offset; }
};

// Both fields are stored raw, with their high-bit flags still set.
struct Entry {
  std::uint32_t name;
  std::uint32_t offset;
};

std::string At(std::uint32_t offset) { return "resource directory at offset " + Hex(offset); }

std::string EntryAt(std::uint32_t directory, std::size_t index) {
  return At(directory) + ", entry " + std::to_string(index);
}

// False with `error` unset: the image has no resources.
bool OpenTree(std::span<const std::uint8_t> image, Tree* tree, Error* error) {
  PeHeaders headers;
  if (!ReadMappedHeaders(image, &headers, error)) return false;
  const DataDirectory& directory = headers.Directory(DirectoryIndex::Resource);
  *tree = {image, directory.rva, directory.size};
  // The tree is filled even when rva is 0. Callers tell "no resources" from a failure only by
  // whether error was set.
  return directory.rva != 0;
}

bool ReadDirectory(const Tree& tree, std::uint32_t offset, std::vector<Entry>* entries,
                   Error* error) {
  if (!Fits(offset, kDirectoryHeaderSize, tree.size)) {
    return Error::Set(error,
                      At(offset) + ": its header is past the directory's size " + Hex(tree.size));
  }
  // Named entries come first in the array, then identifier entries. Both kinds are read as one run
  // of count entries.
  const std::uint32_t named = LoadU16(tree.At(offset) + 12);
  const std::uint32_t ids = LoadU16(tree.At(offset) + 14);
  const std::uint32_t count = named + ids;
  // count * 8 is at most 131070 * 8 and is computed in 64 bits. offset + 16 cannot wrap because
  // the header check above kept it within size.
  if (!Fits(offset + kDirectoryHeaderSize, std::uint64_t{count} * kEntrySize, tree.size)) {
    return Error::Set(error, At(offset) + ": NumberOfNamedEntries " + std::to_string(named) +
                                 " + NumberOfIdEntries " + std::to_string(ids) +
                                 " run past the directory's size " + Hex(tree.size));
  }
  // The caller's vector is reused, so FindImageResource keeps one buffer across all three levels.
  entries->resize(count);
  for (std::uint32_t i = 0; i < count; ++i) {
    const std::uint8_t* p = tree.At(offset + kDirectoryHeaderSize + i * kEntrySize);
    (*entries)[i] = {LoadU32(p), LoadU32(p + 4)};
  }
  return true;
}

// The subdirectory an entry of the directory at `parent` leads to. Directories come after the
// one that leads to them; an offset back to it or before it would make the tree a loop.
bool Subdirectory(const Entry& entry, std::uint32_t parent, std::size_t index, std::uint32_t* child,
                  Error* error) {
  if (!(entry.offset & kHighBit)) {
    return Error::Set(error, EntryAt(parent, index) + ": OffsetToData " + Hex(entry.offset) +
                                 " leads to data where a directory belongs");
  }
  *child = entry.offset & ~kHighBit;
  // Each step must move forward, as in root 0, then 0x18, then 0x30. The descent therefore ends
  // within the directory's size.
  if (*child <= parent) {
    return Error::Set(error, EntryAt(parent, index) + ": OffsetToData " + Hex(entry.offset) +
                                 " leads back to its own directory or before it");
  }
  return true;
}

bool EntryText(const Tree& tree, const Entry& entry, std::uint32_t directory, std::size_t index,
               std::u16string* text, Error* error) {
  // With the high bit cleared, the rest of Name is the offset of a 16-bit count of UTF-16 code
  // units, followed by those units.
  const std::uint32_t offset = entry.name & ~kHighBit;
  // When the count itself lies out of range it is taken as 0, so the next check reports the name
  // without reading past the tree.
  const std::uint32_t length = Fits(offset, 2, tree.size) ? LoadU16(tree.At(offset)) : 0;
  // A count of 5 at offset 0x100 needs 2 + 10 bytes, so everything up to 0x10C must fit.
  if (!Fits(offset, 2 + std::uint64_t{length} * 2, tree.size)) {
    return Error::Set(error, EntryAt(directory, index) + ": the name at Name " + Hex(entry.name) +
                                 " is past the directory's size " + Hex(tree.size));
  }
  text->resize(length);
  for (std::uint32_t i = 0; i < length; ++i) {
    (*text)[i] = static_cast<char16_t>(LoadU16(tree.At(offset + 2 + 2 * i)));
  }
  return true;
}

bool EntryId(const Tree& tree, const Entry& entry, std::uint32_t directory, std::size_t index,
             ResourceId* id, Error* error) {
  // An identifier entry keeps its id in the low 16 bits, and the cast drops the rest.
  if (!(entry.name & kHighBit)) {
    *id = ResourceId(static_cast<std::uint16_t>(entry.name));
    return true;
  }
  std::u16string text;
  if (!EntryText(tree, entry, directory, index, &text, error)) return false;
  *id = ResourceId(std::move(text));
  return true;
}

// The index of the first entry matching `wanted`, or nullopt (with `error` set when a name it
// had to read is malformed).
std::optional<std::size_t> FindEntry(const Tree& tree, const std::vector<Entry>& entries,
                                     std::uint32_t directory, const ResourceId& wanted,
                                     Error* error) {
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const Entry& entry = entries[i];
    if (wanted.IsId()) {
      // A lookup by identifier skips named entries without reading their text, so a malformed name
      // cannot fail it.
      if (!(entry.name & kHighBit) && (entry.name & 0xFFFF) == wanted.id()) return i;
      continue;
    }
    if (!(entry.name & kHighBit)) continue;
    std::u16string text;
    // A malformed name ends a lookup by text with error set, even if a later entry would have
    // matched.
    if (!EntryText(tree, entry, directory, i, &text, error)) return std::nullopt;
    if (text == wanted.name()) return i;
  }
  return std::nullopt;
}

bool DataOf(const Tree& tree, const Entry& entry, std::uint32_t directory, std::size_t index,
            std::span<const std::uint8_t>* data, Error* error) {
  // A language entry must lead to a 16-byte data entry whose first two words are the data's RVA
  // and size, never to a subdirectory.
  if (entry.offset & kHighBit) {
    return Error::Set(error, EntryAt(directory, index) + ": OffsetToData " + Hex(entry.offset) +
                                 " leads to a directory where data belongs");
  }
  if (!Fits(entry.offset, kDataEntrySize, tree.size)) {
    return Error::Set(error, EntryAt(directory, index) + ": OffsetToData " + Hex(entry.offset) +
                                 " is past the directory's size " + Hex(tree.size));
  }
  const std::uint32_t rva = LoadU32(tree.At(entry.offset));
  const std::uint32_t size = LoadU32(tree.At(entry.offset) + 4);
  // The data's RVA is relative to the image, not to the tree, so it is bounded by the whole image.
  if (!Fits(rva, size, tree.image.size())) {
    return Error::Set(error, "resource data entry at offset " + Hex(entry.offset) +
                                 ": OffsetToData " + Hex(rva) + " + Size " + Hex(size) +
                                 " is past the image");
  }
  *data = tree.image.subspan(rva, size);
  return true;
}

// Encodes one code point as 1 to 4 bytes. U+00E9 gives 0xC3 0xA9. Text passes only values below
// 0x110000.
void AppendUtf8(std::string* out, char32_t c) {
  if (c < 0x80) {
    *out += static_cast<char>(c);
  } else if (c < 0x800) {
    *out += static_cast<char>(0xC0 | c >> 6);
    *out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    *out += static_cast<char>(0xE0 | c >> 12);
    *out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
    *out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    *out += static_cast<char>(0xF0 | c >> 18);
    *out += static_cast<char>(0x80 | (c >> 12 & 0x3F));
    *out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
    *out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

}  // namespace

std::string ResourceId::Text() const {
  if (m_id) return std::to_string(*m_id);
  std::string text;
  for (std::size_t i = 0; i < m_name.size(); ++i) {
    const char16_t unit = m_name[i];
    const bool high = unit >= 0xD800 && unit < 0xDC00;
    // A high surrogate (D800 to DBFF) followed by a low one (DC00 to DFFF) forms one code point.
    // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600, and ++i consumes the low unit.
    if (high && i + 1 < m_name.size() && m_name[i + 1] >= 0xDC00 && m_name[i + 1] < 0xE000) {
      AppendUtf8(&text, 0x10000 + ((char32_t{unit} - 0xD800) << 10) + (m_name[++i] - 0xDC00));
    } else if (unit >= 0xD800 && unit < 0xE000) {
      AppendUtf8(&text, 0xFFFD);  // a lone surrogate
    } else {
      AppendUtf8(&text, unit);
    }
  }
  return text;
}

bool FindImageResource(std::span<const std::uint8_t> image, const ResourceId& type,
                       const ResourceId& name, std::uint16_t language,
                       std::span<const std::uint8_t>* data, Error* error) {
  Tree tree;
  if (!OpenTree(image, &tree, error)) return false;
  std::uint32_t directory = 0;
  std::vector<Entry> entries;
  // The two passes match the type and then the name. Each pass replaces directory, which starts at
  // the root offset 0, with the matched entry's subdirectory.
  for (const ResourceId* wanted : {&type, &name}) {
    if (!ReadDirectory(tree, directory, &entries, error)) return false;
    const std::optional<std::size_t> found = FindEntry(tree, entries, directory, *wanted, error);
    // "Not found" (error unset) and "malformed" (error set) both return false here. Callers tell
    // them apart by error.
    if (!found) return false;
    if (!Subdirectory(entries[*found], directory, *found, &directory, error)) return false;
  }
  if (!ReadDirectory(tree, directory, &entries, error)) return false;
  // At the language level only identifier entries are compared, and the first match wins. No match
  // returns false with error unset.
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (!(entries[i].name & kHighBit) && (entries[i].name & 0xFFFF) == language) {
      return DataOf(tree, entries[i], directory, i, data, error);
    }
  }
  return false;
}

bool FindImageResourceAnyLanguage(std::span<const std::uint8_t> image, const ResourceId& type,
                                  const ResourceId& name, const Locales& locales,
                                  std::span<const std::uint8_t>* data, Error* error) {
  // Each locale is cast to its low 16 bits, the language. Repeats, such as three neutral defaults,
  // just repeat the same lookup.
  const std::uint32_t languages[] = {locales.ThreadLocale(), locales.SystemDefaultLocale(),
                                     locales.UserDefaultLocale(), kLanguageNeutral,
                                     kLanguageUsEnglish};
  for (std::uint32_t language : languages) {
    // A fresh Error on each pass means a language that is simply absent moves on to the next one,
    // while a malformed tree stops at once.
    Error malformed;
    if (FindImageResource(image, type, name, static_cast<std::uint16_t>(language), data,
                          &malformed)) {
      return true;
    }
    if (malformed.isSet()) {
      if (error) *error = malformed;
      return false;
    }
  }
  return false;
}

std::optional<std::vector<ResourceType>> ListImageResources(std::span<const std::uint8_t> image,
                                                            Error* error) {
  Tree tree;
  Error openError;
  if (!OpenTree(image, &tree, &openError)) {
    if (!openError.isSet()) return std::vector<ResourceType>();
    if (error) *error = openError;
    return std::nullopt;
  }
  // Directories that do not share entries hold at most this many; more is one directory
  // reached over and over.
  std::uint64_t entriesLeft = tree.size / kEntrySize;
  const auto read = [&](std::uint32_t offset, std::vector<Entry>* entries) {
    if (!ReadDirectory(tree, offset, entries, error)) return false;
    // ReadDirectory bounds each directory on its own, and this check bounds their sum.
    if (entries->size() > entriesLeft) {
      return Error::Set(error, At(offset) +
                                   ": the directories hold more entries than their "
                                   "size has room for");
    }
    entriesLeft -= entries->size();
    return true;
  };
  std::vector<ResourceType> types;
  std::vector<Entry> typeEntries;
  if (!read(0, &typeEntries)) return std::nullopt;
  for (std::size_t t = 0; t < typeEntries.size(); ++t) {
    // Types and names are appended before they are read. On any failure the whole list is dropped,
    // so partly filled records never reach the caller.
    ResourceType& type = types.emplace_back();
    std::uint32_t namesAt = 0;
    std::vector<Entry> nameEntries;
    if (!EntryId(tree, typeEntries[t], 0, t, &type.type, error) ||
        !Subdirectory(typeEntries[t], 0, t, &namesAt, error) || !read(namesAt, &nameEntries)) {
      return std::nullopt;
    }
    for (std::size_t n = 0; n < nameEntries.size(); ++n) {
      ResourceName& name = type.names.emplace_back();
      std::uint32_t languagesAt = 0;
      std::vector<Entry> languageEntries;
      if (!EntryId(tree, nameEntries[n], namesAt, n, &name.name, error) ||
          !Subdirectory(nameEntries[n], namesAt, n, &languagesAt, error) ||
          !read(languagesAt, &languageEntries)) {
        return std::nullopt;
      }
      for (std::size_t l = 0; l < languageEntries.size(); ++l) {
        std::span<const std::uint8_t> data;
        // The data is read only to validate the entry. Any bad data entry fails the whole listing.
        if (!DataOf(tree, languageEntries[l], languagesAt, l, &data, error)) {
          return std::nullopt;
        }
        // The language is the entry's low 16 bits.
        name.languages.push_back(static_cast<std::uint16_t>(languageEntries[l].name));
      }
    }
  }
  return types;
}

}  // namespace flashhost
