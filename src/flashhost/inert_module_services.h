#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "flashhost/module_services.h"

namespace flashhost {

/// Module services that map an image into ordinary memory and run none of its code: for
/// reading a module where its machine code cannot run (Linux), for inspection and for tests.
/// Imports resolve through a table the caller fills; entry calls are recorded, not made.
class InertModuleServices : public ModuleServices {
 public:
  /// `relocationBase`: the address the image's absolute addresses are made for; its own
  /// ImageBase when none is given, which leaves them as they are.
  explicit InertModuleServices(std::optional<std::uint64_t> relocationBase = std::nullopt)
      : m_relocationBase(relocationBase) {}
  ~InertModuleServices() override;

  /// A procedure of `library` by name or by ordinal. Library names are compared without regard
  /// to ASCII letter case, as Windows does; a library with no procedure here does not open.
  void AddProcedure(const std::string& library, const std::string& name, std::uint64_t address);
  void AddProcedure(const std::string& library, std::uint16_t ordinal, std::uint64_t address);

  /// The entry calls the loader asked for, in order.
  const std::vector<EntryReason>& EntryCalls() const { return m_entryCalls; }

  std::uint8_t* AllocateImage(std::size_t size, Error* error = nullptr) override;
  void ReleaseImage(std::uint8_t* image, std::size_t size) override;
  std::uint64_t RelocationBase(const std::uint8_t* image, std::uint64_t imageBase) override;
  LibraryHandle OpenLibrary(const std::string& name) override;
  void CloseLibrary(LibraryHandle library) override;
  std::uint64_t FindProcedure(LibraryHandle library, const ImportedProcedure& procedure) override;
  /// True for every machine: nothing runs here.
  bool CanRun(const PeHeaders& headers, Error* error = nullptr) override;
  /// Records the call; the image's code does not run here, and it agrees.
  bool CallEntryPoint(std::uint8_t* image, std::uint32_t entryRva, EntryReason reason) override;
  /// E_FAIL: no code runs, so no object can be made.
  HResult CreateFromClassObject(void* classObjectEntry, const Guid& classId,
                                const Guid& interfaceId, void** object) override;

 private:
  struct Library {
    std::map<std::string, std::uint64_t, std::less<>> byName;
    std::map<std::uint16_t, std::uint64_t> byOrdinal;
  };

  std::optional<std::uint64_t> m_relocationBase;
  std::map<std::string, Library> m_libraries;  // by lower-case name
  std::vector<EntryReason> m_entryCalls;
  std::map<std::uint8_t*, void*> m_allocations;  // aligned start -> what calloc gave
};

}  // namespace flashhost
