#pragma once

#include "flashhost/module_services.h"

namespace flashhost::win32 {

/// The module services of Windows: the image in memory of its own that the system places, the
/// libraries of its imports loaded by the system, and its code really run: its entry point with
/// the image as the module's instance, and its class-object export.
class Win32ModuleServices : public ModuleServices {
 public:
  std::uint8_t* AllocateImage(std::size_t size, Error* error = nullptr) override;
  void ReleaseImage(std::uint8_t* image, std::size_t size) override;
  /// Where the image lies: its code runs there.
  std::uint64_t RelocationBase(const std::uint8_t* image, std::uint64_t imageBase) override;
  /// Only images of this process's own machine: x86-64 in a 64-bit process, x86 in a 32-bit
  /// one.
  bool CanRun(const PeHeaders& headers, Error* error = nullptr) override;

  /// LoadLibraryA with the name as the image stores it, so the system searches for it as for
  /// any import.
  LibraryHandle OpenLibrary(const std::string& name) override;
  void CloseLibrary(LibraryHandle library) override;
  std::uint64_t FindProcedure(LibraryHandle library, const ImportedProcedure& procedure) override;

  /// Calls the entry point as the system would call DllMain. A structured exception that the
  /// module's code raises is not caught here (C++ cannot catch it): it ends the process as a
  /// fault in a module the system had loaded would.
  bool CallEntryPoint(std::uint8_t* image, std::uint32_t entryRva, EntryReason reason) override;
  /// DllGetClassObject for the class factory, then CreateInstance on the factory without an
  /// outer object, then the factory is released. E_FAIL when the factory was not had; S_OK
  /// otherwise, whatever CreateInstance answered: *object tells whether there is an object.
  HResult CreateFromClassObject(void* classObjectEntry, const Guid& classId,
                                const Guid& interfaceId, void** object) override;
};

}  // namespace flashhost::win32
