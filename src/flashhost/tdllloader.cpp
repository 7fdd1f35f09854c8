#include "flashhost/tdllloader.h"

#include <functional>

#include "flashhost/pe_bytes.h"
#include "flashhost/pe_exports.h"
#include "flashhost/pe_mapper.h"
#include "flashhost/pe_relocations.h"

namespace flashhost {

// Opens each descriptor's library and asks InterceptImport, then the library, for each of its
// procedures.
class TDLLLoader::Resolver final : public ImportResolver {
 public:
  explicit Resolver(TDLLLoader& loader) : m_loader(loader) {}

  void BeginLibrary(const std::string& library) override {
    m_library = m_loader.m_services.OpenLibrary(library);
    if (m_library) m_loader.m_libraries.push_back(m_library);
  }

  std::uint64_t Resolve(const std::string& library, const ImportedProcedure& procedure) override {
    if (const std::optional<std::uint64_t> address = m_loader.InterceptImport(library, procedure))
      return *address;
    return m_library ? m_loader.m_services.FindProcedure(m_library, procedure) : 0;
  }

 private:
  TDLLLoader& m_loader;
  LibraryHandle m_library = nullptr;
};

namespace {

// Gives back what a load had obtained, unless the load finished.
class LoadGuard {
 public:
  LoadGuard(ModuleServices& services, std::uint8_t* image, std::size_t size,
            std::function<void()> closeLibraries)
      : m_services(services), m_image(image), m_size(size), m_close(std::move(closeLibraries)) {}
  ~LoadGuard() {
    if (!m_image) return;
    m_close();
    m_services.ReleaseImage(m_image, m_size);
  }
  void Keep() { m_image = nullptr; }

 private:
  ModuleServices& m_services;
  std::uint8_t* m_image;
  std::size_t m_size;
  std::function<void()> m_close;
};

}  // namespace

TDLLLoader::~TDLLLoader() { Unload(); }

bool TDLLLoader::Load(ByteStream& stream, Error* error) {
  if (IsLoaded()) return Error::Set(error, "a module is loaded already");
  std::optional<FileBuffer> file = ReadWholeStream(stream, kMaxImageSize, error);
  if (!file) return false;
  PeHeaders headers;
  if (!ReadPeHeaders(file->View(), &headers, error)) return false;
  if (!m_services.CanRun(headers, error)) return false;
  std::uint8_t* image = m_services.AllocateImage(headers.sizeOfImage, error);
  if (!image) return false;
  const std::span<std::uint8_t> view(image, headers.sizeOfImage);
  // The pages stay readable, writable and executable, as allocated: the module may write code
  // into its own sections at run time.
  LoadGuard guard(m_services, image, headers.sizeOfImage, [this] { CloseLibraries(); });
  if (!MapImage(file->View(), headers, view, error)) return false;
  file.reset();  // mapped: the file's bytes are no longer needed

  const std::uint64_t base = m_services.RelocationBase(image, headers.imageBase);
  if (headers.kind == PeKind::Pe32 && !Fits(base, headers.sizeOfImage, 0x100000000)) {
    return Error::Set(error,
                      "a PE32 image placed at " + Hex(base) + " does not fit 32-bit addresses");
  }
  if (!ApplyRelocations(view, headers, base - headers.imageBase, error)) return false;
  Resolver resolver(*this);
  if (!ResolveImports(view, headers, resolver, error)) return false;
  if (headers.entryPointRva != 0 &&
      !m_services.CallEntryPoint(image, headers.entryPointRva, EntryReason::ProcessAttach)) {
    // As the system's loader does, the module hears detach before it goes, to undo what its
    // attach had done.
    m_services.CallEntryPoint(image, headers.entryPointRva, EntryReason::ProcessDetach);
    return Error::Set(error, "the module's entry point refused process attach");
  }
  guard.Keep();
  m_image = view;
  m_headers = std::move(headers);
  return true;
}

void TDLLLoader::Unload() {
  if (!IsLoaded()) return;
  // The entry point is the one the loaded headers gave: the module may have written over the
  // copy in its image since.
  if (m_headers.entryPointRva != 0) {
    m_services.CallEntryPoint(m_image.data(), m_headers.entryPointRva, EntryReason::ProcessDetach);
  }
  CloseLibraries();
  m_services.ReleaseImage(m_image.data(), m_image.size());
  m_image = {};
  m_headers = {};
}

std::uint8_t* TDLLLoader::FindExport(std::string_view name, Error* error) const {
  if (!IsLoaded()) {
    Error::Set(error, "no module is loaded");
    return nullptr;
  }
  const std::optional<std::uint32_t> rva = FindExportRva(m_image, name, error);
  return rva ? m_image.data() + *rva : nullptr;
}

std::optional<std::uint64_t> TDLLLoader::InterceptImport(const std::string&,
                                                         const ImportedProcedure&) {
  return std::nullopt;
}

void TDLLLoader::CloseLibraries() {
  for (LibraryHandle library : m_libraries) m_services.CloseLibrary(library);
  m_libraries.clear();
}

}  // namespace flashhost
