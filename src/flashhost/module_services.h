#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "flashhost/com_types.h"
#include "flashhost/error.h"
#include "flashhost/pe_headers.h"
#include "flashhost/pe_imports.h"

namespace flashhost {

/// A library opened for a module's imports; nullptr for none.
using LibraryHandle = void*;

enum class EntryReason : std::uint32_t { ProcessDetach = 0, ProcessAttach = 1 };

/// What the loader asks of the system: memory for the image, libraries and their procedures for
/// its imports, and calls into its code. On Windows these are the real services and the code
/// runs; the inert services (inert_module_services.h) map the image and run nothing.
class ModuleServices {
 public:
  virtual ~ModuleServices() = default;

  /// `size` bytes of zeroed memory that is readable, writable and executable, for one image;
  /// nullptr on failure.
  virtual std::uint8_t* AllocateImage(std::size_t size, Error* error = nullptr) = 0;
  virtual void ReleaseImage(std::uint8_t* image, std::size_t size) = 0;
  /// The address the image's code sees itself at, which its relocations are applied for:
  /// where it lies in memory, when its code runs.
  virtual std::uint64_t RelocationBase(const std::uint8_t* image, std::uint64_t imageBase) = 0;

  /// Opens a library by its name as the image stores it; nullptr when it cannot be opened,
  /// which is not an error: imports from it stay unresolved.
  virtual LibraryHandle OpenLibrary(const std::string& name) = 0;
  virtual void CloseLibrary(LibraryHandle library) = 0;
  /// The address of a procedure of an open library; 0 when it has none.
  virtual std::uint64_t FindProcedure(LibraryHandle library,
                                      const ImportedProcedure& procedure) = 0;

  /// Whether the image's code can run on these services: a module of another machine must not
  /// be loaded where its entry point would be called. False with the reason when it cannot.
  virtual bool CanRun(const PeHeaders& headers, Error* error = nullptr) = 0;

  /// Calls the image's entry point at `entryRva` with (image, reason, nothing). False when the
  /// module refuses process attach (its entry point returns FALSE); the result of a detach
  /// means nothing.
  virtual bool CallEntryPoint(std::uint8_t* image, std::uint32_t entryRva, EntryReason reason) = 0;
  /// Asks the module's class-object export at `classObjectEntry` (DllGetClassObject) for the
  /// class factory of `classId` and creates an object of it with `interfaceId` into *object:
  /// S_OK once the factory was had, whatever the factory said.
  virtual HResult CreateFromClassObject(void* classObjectEntry, const Guid& classId,
                                        const Guid& interfaceId, void** object) = 0;
};

}  // namespace flashhost
