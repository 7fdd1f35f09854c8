#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "flashhost/byte_stream.h"
#include "flashhost/error.h"
#include "flashhost/module_services.h"
#include "flashhost/pe_headers.h"
#include "flashhost/pe_imports.h"

namespace flashhost {

/// A module mapped into memory by the component itself rather than by the system, so that the
/// component decides the address of every procedure the module imports and can run a module
/// the system has not loaded. Memory, libraries and calls into the module go through the
/// services it is given, which must outlive it.
class TDLLLoader {
 public:
  explicit TDLLLoader(ModuleServices& services) : m_services(services) {}
  TDLLLoader(const TDLLLoader&) = delete;
  TDLLLoader& operator=(const TDLLLoader&) = delete;
  /// Unloads the module.
  virtual ~TDLLLoader();

  /// Loads the module held in `stream`, all of it from its first byte: checks its headers,
  /// copies headers and sections into one allocation of SizeOfImage, applies the base
  /// relocations for the address the services give, resolves the imports (InterceptImport
  /// first, then the library's procedure) and calls the entry point for process attach when
  /// it has one. A module whose machine the services cannot run is refused before anything is
  /// obtained, and one whose entry point refuses attach hears detach and is not loaded. On
  /// failure nothing stays obtained: the memory and the libraries opened so far are released.
  /// The stream's bytes are released in every case. A loader loads once.
  bool Load(ByteStream& stream, Error* error = nullptr);
  /// Calls the entry point for process detach when it has one, closes the libraries in the
  /// order they were opened and releases the image. Nothing happens when nothing is loaded.
  void Unload();

  /// Whether a module is loaded: only once Load has finished, entry call included.
  bool IsLoaded() const { return !m_image.empty(); }
  /// The mapped image, empty when nothing is loaded; its start is the image base.
  std::span<std::uint8_t> Image() const { return m_image; }
  const PeHeaders& Headers() const { return m_headers; }

  /// The address of the export named exactly `name` (8-bit text, letter case counts); nullptr
  /// when there is none, nothing is loaded, or the export tables are malformed.
  std::uint8_t* FindExport(std::string_view name, Error* error = nullptr) const;

  ModuleServices& Services() const { return m_services; }

 protected:
  /// The address to use for one import instead of its library's, or nothing; asked first, for
  /// every import. The library name is the descriptor's, as stored in the image.
  virtual std::optional<std::uint64_t> InterceptImport(const std::string& library,
                                                       const ImportedProcedure& procedure);

 private:
  class Resolver;

  void CloseLibraries();

  ModuleServices& m_services;
  std::span<std::uint8_t> m_image;
  PeHeaders m_headers;
  std::vector<LibraryHandle> m_libraries;  // in the order they were opened
};

}  // namespace flashhost
