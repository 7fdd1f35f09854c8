/*
 * Maps module images into zeroed heap memory and resolves imports from tables the caller fills,
 * running none of the image's code. AllocateImage hands out an aligned start and keeps the raw
 * calloc block under it, so that ReleaseImage and the destructor can free it. Library names are
 * lower-cased both when procedures are added and when a library is opened. The library handle is
 * the table that FindProcedure reads.
 */
#include "flashhost/inert_module_services.h"

#include <cstdlib>
#include <string>

namespace flashhost {

namespace {

// Windows places an image on a 64 KiB boundary; so does this, so that an image's sections keep
// any alignment they ask for.
constexpr std::uintptr_t kImageAlignment = 64 * 1024;

std::string LowerCase(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

}  // namespace

InertModuleServices::~InertModuleServices() {
  for (const auto& [image, allocation] : m_allocations) std::free(allocation);
}

void InertModuleServices::AddProcedure(const std::string& library, const std::string& name,
                                       std::uint64_t address) {
  // operator[] makes the library's table on first use, which is what lets OpenLibrary find it;
  // adding the same name again replaces the address.
  m_libraries[LowerCase(library)].byName[name] = address;
}

void InertModuleServices::AddProcedure(const std::string& library, std::uint16_t ordinal,
                                       std::uint64_t address) {
  m_libraries[LowerCase(library)].byOrdinal[ordinal] = address;
}

std::uint8_t* InertModuleServices::AllocateImage(std::size_t size, Error* error) {
  // calloc: a large block comes zeroed from the system without being written, so a large
  // SizeOfImage costs only the pages the image fills.
  void* allocation = std::calloc(size + kImageAlignment, 1);
  if (!allocation) {
    Error::Set(error, "cannot allocate " + std::to_string(size) + " bytes for the image");
    return nullptr;
  }
  // Rounds up to the next 64 KiB boundary: for example, a block at 0x10010 starts the image at
  // 0x20000. The extra 64 KiB allocated keeps all `size` bytes inside the block.
  const std::uintptr_t start =
      (reinterpret_cast<std::uintptr_t>(allocation) + kImageAlignment - 1) & ~(kImageAlignment - 1);
  std::uint8_t* image = reinterpret_cast<std::uint8_t*>(start);
  m_allocations[image] = allocation;
  return image;
}

void InertModuleServices::ReleaseImage(std::uint8_t* image, std::size_t) {
  const auto found = m_allocations.find(image);
  // A pointer that did not come from AllocateImage, or that was released already, is ignored.
  if (found == m_allocations.end()) return;
  std::free(found->second);
  m_allocations.erase(found);
}

std::uint64_t InertModuleServices::RelocationBase(const std::uint8_t*, std::uint64_t imageBase) {
  return m_relocationBase.value_or(imageBase);
}

LibraryHandle InertModuleServices::OpenLibrary(const std::string& name) {
  const auto found = m_libraries.find(LowerCase(name));
  // The handle is the address of the table inside m_libraries; std::map keeps that address valid
  // until the services are destroyed.
  return found == m_libraries.end() ? nullptr : &found->second;
}

void InertModuleServices::CloseLibrary(LibraryHandle) {}

std::uint64_t InertModuleServices::FindProcedure(LibraryHandle library,
                                                 const ImportedProcedure& procedure) {
  const Library& table = *static_cast<const Library*>(library);
  // An ordinal decides the lookup alone, and the name is not tried; a procedure in neither table
  // gives 0.
  if (procedure.ordinal) {
    const auto found = table.byOrdinal.find(*procedure.ordinal);
    return found == table.byOrdinal.end() ? 0 : found->second;
  }
  const auto found = table.byName.find(procedure.name);
  return found == table.byName.end() ? 0 : found->second;
}

bool InertModuleServices::CanRun(const PeHeaders&, Error*) { return true; }

bool InertModuleServices::CallEntryPoint(std::uint8_t*, std::uint32_t, EntryReason reason) {
  m_entryCalls.push_back(reason);
  return true;
}

HResult InertModuleServices::CreateFromClassObject(void*, const Guid&, const Guid&, void**) {
  return kEFail;
}

}  // namespace flashhost
