// The Flash hosting component's module loader, fuzzed: arbitrary bytes as the module stream,
// mapped for another address than the image's own (so relocations change it), imports resolved
// from a small table and through InterceptImport, then every lookup on the mapped image:
// exports, resources in any language, the version, and the inspection report. libFuzzer and the
// sanitizers catch crashes, reads and writes out of bounds, undefined behaviour and hangs. A load
// must also give back all it obtained, whether it failed or the module was unloaded.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <span>
#include <string>

#include "flashhost/inert_module_services.h"
#include "flashhost/module_report.h"
#include "flashhost/pe_exports.h"
#include "flashhost/pe_resources.h"
#include "flashhost/pe_version.h"
#include "flashhost/tdllloader.h"

namespace {

using namespace flashhost;

[[noreturn]] void Fail(const char* what) {
  std::fprintf(stderr, "pe_loader_fuzz: %s\n", what);
  std::abort();
}

// Places every image 64 KiB above its own base and counts what is held.
class CountingServices final : public InertModuleServices {
 public:
  int images = 0;
  int libraries = 0;

  std::uint8_t* AllocateImage(std::size_t size, Error* error) override {
    std::uint8_t* image = InertModuleServices::AllocateImage(size, error);
    images += image != nullptr;
    return image;
  }
  void ReleaseImage(std::uint8_t* image, std::size_t size) override {
    --images;
    InertModuleServices::ReleaseImage(image, size);
  }
  std::uint64_t RelocationBase(const std::uint8_t*, std::uint64_t imageBase) override {
    return imageBase + 0x10000;
  }
  LibraryHandle OpenLibrary(const std::string& name) override {
    LibraryHandle library = InertModuleServices::OpenLibrary(name);
    libraries += library != nullptr;
    return library;
  }
  void CloseLibrary(LibraryHandle library) override {
    --libraries;
    InertModuleServices::CloseLibrary(library);
  }
};

class InterceptingLoader final : public TDLLLoader {
 public:
  using TDLLLoader::TDLLLoader;

 protected:
  std::optional<std::uint64_t> InterceptImport(const std::string&,
                                               const ImportedProcedure& procedure) override {
    if (procedure.ordinal ? *procedure.ordinal % 2 == 0 : procedure.name.size() % 2 == 0) {
      return 0x12345678;
    }
    return std::nullopt;
  }
};

void Lookups(std::span<const std::uint8_t> image) {
  FindExportRva(image, "DllGetClassObject");
  FindExportRva(image, "");
  ReadExportNames(image);
  ListImageResources(image);
  std::span<const std::uint8_t> data;
  const FixedLocales locales(1031, 1036, 1049);
  if (FindImageResourceAnyLanguage(image, u"DATA", u"__GDF_XML", locales, &data) &&
      (data.data() < image.data() || data.data() + data.size() > image.data() + image.size())) {
    Fail("a resource outside the image");
  }
  ReadImageVersion(image, locales);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> bytes(data, size);
  CountingServices services;
  services.AddProcedure("kernel32.dll", "GetTickCount", 0x1000);
  services.AddProcedure("user32.dll", 2, 0x2000);
  {
    InterceptingLoader loader(services);
    MemoryByteStream stream(bytes);
    if (loader.Load(stream)) {
      Lookups(loader.Image());
    } else if (services.images != 0 || services.libraries != 0) {
      Fail("a failed load kept memory or libraries");
    }
  }
  if (services.images != 0 || services.libraries != 0) Fail("an unload kept memory or libraries");

  MemoryByteStream stream(bytes);
  std::string json;
  InspectModule("fuzz", stream, &json);
  return 0;
}
