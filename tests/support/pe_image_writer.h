#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "flashhost/pe_headers.h"
#include "flashhost/pe_resources.h"

// Writes small, valid module images in memory for the loader's tests, fuzz seeds and
// benchmarks: PE32 or PE32+, with a code section holding bytes and absolute addresses (each
// with its base relocation), imports by name and ordinal, exports, forwarded exports and a
// resource tree. File alignment 0x200, section alignment 0x1000, as linkers write them.
namespace test {

/// One imported library.
struct PeImport {
  std::string library;
  std::vector<std::variant<std::string, std::uint16_t>> procedures;  // names and ordinals
  /// TimeDateStamp not 0: the lookup table names the procedures; the address table holds
  /// addresses bound earlier (here: values that name nothing).
  bool bound = false;
  /// Unbound without a lookup table (OriginalFirstThunk 0): only the address table names them.
  bool lookupTable = true;
};

struct PeResource {
  flashhost::ResourceId type;
  flashhost::ResourceId name;
  std::uint16_t language = 0;
  std::vector<std::uint8_t> data;
};

/// A written image and where its parts lie, for tests that break one field.
struct PeImage {
  std::vector<std::uint8_t> bytes;
  std::uint32_t ntHeaders = 0;  // file offsets
  std::uint32_t optionalHeader = 0;
  std::uint32_t sectionTable = 0;
  std::uint32_t relocations = 0;             // RVAs; 0 when the image has none
  std::uint32_t imports = 0;                 // the first descriptor
  std::uint32_t exports = 0;                 // the export directory
  std::uint32_t resources = 0;               // the resource root
  std::vector<std::uint32_t> lookupTables;   // per import, 0 without one
  std::vector<std::uint32_t> addressTables;  // per import
  std::uint32_t exportNames = 0;             // AddressOfNames
  std::uint32_t exportOrdinals = 0;          // AddressOfNameOrdinals
  std::uint32_t exportFunctions = 0;         // AddressOfFunctions
  std::uint32_t versionResource = 0;         // the RVA of the first version resource's data

  /// The file offset of `rva`, which must lie in the headers or a section's file bytes.
  std::uint32_t FileOffset(std::uint32_t rva) const;
  std::uint16_t U16(std::uint32_t rva) const;
  std::uint32_t U32(std::uint32_t rva) const;
  void PutU16(std::uint32_t rva, std::uint16_t value);
  void PutU32(std::uint32_t rva, std::uint32_t value);
  void PutU64(std::uint32_t rva, std::uint64_t value);
};

class PeImageWriter {
 public:
  /// The code section's RVA: where AddCode's bytes start.
  static constexpr std::uint32_t kCodeRva = 0x1000;

  explicit PeImageWriter(flashhost::PeKind kind);

  void SetImageBase(std::uint64_t base) { m_imageBase = base; }
  void SetEntryPoint(std::uint32_t rva) { m_entryPoint = rva; }

  /// Bytes in the code section; their RVA.
  std::uint32_t AddCode(std::span<const std::uint8_t> bytes);
  /// The absolute address of `targetRva` (ImageBase + RVA, 4 or 8 bytes) in the code section,
  /// with its base relocation; its RVA.
  std::uint32_t AddAddress(std::uint32_t targetRva);
  void AddImport(PeImport import) { m_imports.push_back(std::move(import)); }
  void AddExport(std::string name, std::uint32_t rva);
  /// An export whose address is the text "MODULE.Procedure" within the export directory.
  void AddForwardedExport(std::string name, std::string target);
  void AddResource(PeResource resource) { m_resources.push_back(std::move(resource)); }

  PeImage Build() const;

 private:
  struct Export {
    std::string name;
    std::uint32_t rva;
    std::string forwardTo;
  };

  flashhost::PeKind m_kind;
  std::uint64_t m_imageBase;
  std::uint32_t m_entryPoint = 0;
  std::vector<std::uint8_t> m_code;
  std::vector<std::uint32_t> m_addressSlots;  // RVAs of the absolute addresses
  std::vector<PeImport> m_imports;
  std::vector<Export> m_exports;
  std::vector<PeResource> m_resources;
};

/// A version resource (VS_VERSIONINFO with its fixed file information and nothing after it)
/// with these file and product versions, each as "a.b.c.d" halves.
std::vector<std::uint8_t> VersionResource(std::uint32_t fileMs, std::uint32_t fileLs,
                                          std::uint32_t productMs, std::uint32_t productLs);

}  // namespace test
