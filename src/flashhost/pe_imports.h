#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "flashhost/error.h"
#include "flashhost/pe_headers.h"

namespace flashhost {

/// One procedure an image imports: by ordinal (a value below 65536) or by name, 8-bit text as
/// stored in the image.
struct ImportedProcedure {
  std::optional<std::uint16_t> ordinal;  // set: by ordinal, and the name is empty
  std::string_view name;

  static ImportedProcedure ByName(std::string_view name) { return {std::nullopt, name}; }
  static ImportedProcedure ByOrdinal(std::uint16_t ordinal) { return {ordinal, {}}; }
};

/// Where the addresses of an image's imports come from.
class ImportResolver {
 public:
  virtual ~ImportResolver() = default;
  /// Called once for each import descriptor, before its procedures, with its library name as
  /// stored in the image.
  virtual void BeginLibrary(const std::string& library) = 0;
  /// The address to store for one procedure of the library last begun; 0 when there is none.
  virtual std::uint64_t Resolve(const std::string& library, const ImportedProcedure& procedure) = 0;
};

/// Walks the import descriptors until one whose Name is 0 and stores, for each procedure, the
/// address the resolver gives into the import address table at the procedure's index. The
/// procedures are read from the import lookup table when the descriptor's TimeDateStamp is not
/// 0, else from the import address table itself. Every descriptor, name and table entry is
/// checked against the image first, and in a PE32 image the address must fit 32 bits.
bool ResolveImports(std::span<std::uint8_t> image, const PeHeaders& headers,
                    ImportResolver& resolver, Error* error = nullptr);

}  // namespace flashhost
