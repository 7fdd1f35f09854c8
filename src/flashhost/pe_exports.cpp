#include "flashhost/pe_exports.h"

#include <cstring>

#include "flashhost/pe_bytes.h"
#include "flashhost/pe_headers.h"

namespace flashhost {

namespace {

constexpr std::uint32_t kExportDirectorySize = 40;

// The export directory's tables, each checked to lie within the image.
struct ExportTables {
  DataDirectory directory;
  std::uint32_t functionCount = 0;
  std::uint32_t nameCount = 0;
  std::uint32_t functions = 0;  // RVAs of the 32-bit function RVAs
  std::uint32_t names = 0;      // of the 32-bit name RVAs
  std::uint32_t ordinals = 0;   // of the 16-bit indexes into the functions
};

// False with `error` unset: the image exports nothing.
bool ReadExportTables(std::span<const std::uint8_t> image, ExportTables* tables, Error* error) {
  PeHeaders headers;
  if (!ReadMappedHeaders(image, &headers, error)) return false;
  tables->directory = headers.Directory(DirectoryIndex::Export);
  const std::uint32_t rva = tables->directory.rva;
  if (rva == 0) return false;
  if (!Fits(rva, kExportDirectorySize, image.size())) {
    return Error::Set(error, "export directory RVA " + Hex(rva) + " + its " +
                                 std::to_string(kExportDirectorySize) + " bytes is past the image");
  }
  const std::uint8_t* fields = image.data() + rva;
  tables->functionCount = LoadU32(fields + 20);
  tables->nameCount = LoadU32(fields + 24);
  tables->functions = LoadU32(fields + 28);
  tables->names = LoadU32(fields + 32);
  tables->ordinals = LoadU32(fields + 36);
  const struct {
    const char* field;
    std::uint32_t rva;
    const char* countField;
    std::uint32_t count;
    std::uint32_t width;
  } arrays[] = {
      {"AddressOfFunctions", tables->functions, "NumberOfFunctions", tables->functionCount, 4},
      {"AddressOfNames", tables->names, "NumberOfNames", tables->nameCount, 4},
      {"AddressOfNameOrdinals", tables->ordinals, "NumberOfNames", tables->nameCount, 2},
  };
  for (const auto& array : arrays) {
    if (!Fits(array.rva, std::uint64_t{array.count} * array.width, image.size())) {
      return Error::Set(error, std::string("export ") + array.field + " " + Hex(array.rva) +
                                   " with " + array.countField + " " + std::to_string(array.count) +
                                   " is past the image");
    }
  }
  return true;
}

std::uint32_t NameRva(std::span<const std::uint8_t> image, const ExportTables& tables,
                      std::uint32_t i) {
  return LoadU32(image.data() + tables.names + 4 * i);
}

// RVA 0 is the DOS header, never a name; refusing it also ends a walk through a name table that
// runs on into zeros at once.
bool NameRvaIsBad(std::span<const std::uint8_t> image, std::uint32_t rva) {
  return rva == 0 || rva >= image.size();
}

std::string NameRvaFault(std::uint32_t i, std::uint32_t rva) {
  return "export AddressOfNames[" + std::to_string(i) + "] " + Hex(rva) +
         " is 0, past the image, or its text does not end within " +
         std::to_string(kMaxNameLength) + " bytes";
}

}  // namespace

std::optional<std::uint32_t> FindExportRva(std::span<const std::uint8_t> image,
                                           std::string_view name, Error* error) {
  ExportTables tables;
  Error tablesError;
  if (!ReadExportTables(image, &tables, &tablesError)) {
    Error::Set(error,
               tablesError.isSet() ? tablesError.message() : "the image has no export directory");
    return std::nullopt;
  }
  for (std::uint32_t i = 0; i < tables.nameCount; ++i) {
    const std::uint32_t nameRva = NameRva(image, tables, i);
    if (NameRvaIsBad(image, nameRva)) {
      Error::Set(error, NameRvaFault(i, nameRva));
      return std::nullopt;
    }
    // Compared in place: only as many bytes as the wanted name and its NUL are read.
    if (!Fits(nameRva, name.size() + 1, image.size()) ||
        std::memcmp(image.data() + nameRva, name.data(), name.size()) != 0 ||
        image[nameRva + name.size()] != 0) {
      continue;
    }
    const std::uint16_t index = LoadU16(image.data() + tables.ordinals + 2 * i);
    if (index >= tables.functionCount) {
      Error::Set(error, "export \"" + std::string(name) + "\": AddressOfNameOrdinals[" +
                            std::to_string(i) + "] " + std::to_string(index) +
                            " is past NumberOfFunctions " + std::to_string(tables.functionCount));
      return std::nullopt;
    }
    const std::uint32_t rva = LoadU32(image.data() + tables.functions + 4 * index);
    if (rva == 0 || rva >= image.size()) {
      Error::Set(error, "export \"" + std::string(name) + "\": AddressOfFunctions[" +
                            std::to_string(index) + "] " + Hex(rva) + " is 0 or past the image");
      return std::nullopt;
    }
    // The address of a forwarded export lies within the export directory: the text
    // "MODULE.Procedure" naming where the export really is.
    const DataDirectory& directory = tables.directory;
    if (rva >= directory.rva && rva - directory.rva < directory.size) {
      const std::optional<std::string_view> target = TextAt(image, rva, kMaxNameLength);
      Error::Set(error, "export \"" + std::string(name) + "\" is forwarded to \"" +
                            std::string(target.value_or("?")) + "\"");
      return std::nullopt;
    }
    return rva;
  }
  Error::Set(error, "no export is named \"" + std::string(name) + "\"");
  return std::nullopt;
}

std::optional<std::vector<std::string>> ReadExportNames(std::span<const std::uint8_t> image,
                                                        Error* error) {
  ExportTables tables;
  Error tablesError;
  if (!ReadExportTables(image, &tables, &tablesError)) {
    if (tablesError.isSet()) {
      if (error) *error = tablesError;
      return std::nullopt;
    }
    return std::vector<std::string>();
  }
  std::vector<std::string> names;
  // Names that do not share bytes fit in the image; more text than that is one name counted
  // over and over.
  std::uint64_t textLeft = image.size();
  for (std::uint32_t i = 0; i < tables.nameCount; ++i) {
    const std::uint32_t nameRva = NameRva(image, tables, i);
    const std::optional<std::string_view> name =
        NameRvaIsBad(image, nameRva) ? std::nullopt : TextAt(image, nameRva, kMaxNameLength);
    if (!name) {
      Error::Set(error, NameRvaFault(i, nameRva));
      return std::nullopt;
    }
    if (name->size() + 1 > textLeft) {
      Error::Set(error, "export AddressOfNames[" + std::to_string(i) +
                            "]: the names hold more text than the image");
      return std::nullopt;
    }
    textLeft -= name->size() + 1;
    names.emplace_back(*name);
  }
  return names;
}

}  // namespace flashhost
