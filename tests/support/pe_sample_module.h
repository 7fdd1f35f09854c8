#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "flashhost/inert_module_services.h"
#include "flashhost/pe_headers.h"
#include "pe_image_writer.h"

// A module image like the Flash module in what the loader reads of it: code with absolute
// addresses, imports by name and ordinal from two libraries, exports (two names that differ
// only in letter case, the class-object entry, a forwarded one), an entry point, and resources:
// a version in US English only, a cursor group, a menu and a named one.
namespace test {

inline constexpr std::uint32_t kProductMs = 10 << 16 | 1;  // 10.1.53.64
inline constexpr std::uint32_t kProductLs = 53 << 16 | 64;
// The number the class-object entry's code returns.
inline constexpr std::uint8_t kClassObjectNumber = 4;

struct SampleModule {
  explicit SampleModule(flashhost::PeKind kind) : writer(kind) {}

  PeImageWriter writer;
  std::uint32_t entry = 0;                    // the entry point's RVA
  std::uint32_t playUpper = 0;                // "Play"
  std::uint32_t playLower = 0;                // "play"
  std::uint32_t classObject = 0;              // "DllGetClassObject"
  std::vector<std::uint32_t> addressSlots;    // the absolute addresses, in the code
  std::vector<std::uint32_t> addressTargets;  // the RVAs they name
};

/// `bound` and `lookupTable` give the form of the import tables (PeImport).
inline SampleModule MakeSampleModule(flashhost::PeKind kind, bool bound = false,
                                     bool lookupTable = true) {
  SampleModule m(kind);
  // mov eax, N; ret: each function returns its own number, which also tells them apart.
  const auto function = [&](std::uint8_t n) {
    const std::uint8_t code[] = {0xB8, n, 0, 0, 0, 0xC3, 0x90, 0x90};
    return m.writer.AddCode(code);
  };
  m.entry = function(1);
  m.playUpper = function(2);
  m.playLower = function(3);
  m.classObject = function(kClassObjectNumber);
  for (std::uint32_t target : {m.entry, m.playUpper, m.playLower, m.classObject}) {
    m.addressSlots.push_back(m.writer.AddAddress(target));
    m.addressTargets.push_back(target);
  }
  // Addresses on a later page too: one relocation block per page.
  m.writer.AddCode(std::vector<std::uint8_t>(0x1000, 0xCC));
  m.addressSlots.push_back(m.writer.AddAddress(m.classObject));
  m.addressTargets.push_back(m.classObject);
  m.writer.SetEntryPoint(m.entry);
  m.writer.AddExport("Play", m.playUpper);
  m.writer.AddExport("play", m.playLower);
  m.writer.AddExport("DllGetClassObject", m.classObject);
  m.writer.AddForwardedExport("Forwarded", "NTDLL.RtlGetVersion");
  m.writer.AddImport({"KERNEL32.dll", {"GetTickCount", "Sleep"}, bound, lookupTable});
  m.writer.AddImport(
      {"user32.dll", {std::uint16_t{2}, "MessageBoxA", std::uint16_t{7}}, bound, lookupTable});
  m.writer.AddResource({flashhost::kResourceTypeVersion, 1, flashhost::kLanguageUsEnglish,
                        VersionResource(1 << 16 | 2, 3 << 16 | 4, kProductMs, kProductLs)});
  m.writer.AddResource({flashhost::kResourceTypeGroupCursor,
                        101,
                        flashhost::kLanguageUsEnglish,
                        {0, 0, 2, 0, 1, 0}});
  m.writer.AddResource(
      {flashhost::kResourceTypeMenu, 102, flashhost::kLanguageUsEnglish, {0, 0, 0, 0}});
  m.writer.AddResource({u"DATA", u"__GDF_XML", flashhost::kLanguageNeutral, {'<', 'x', '/', '>'}});
  return m;
}

/// Resolves the sample's imports: every one but user32's ordinal 7, which stays unresolved.
inline void AddSampleProcedures(flashhost::InertModuleServices& services) {
  services.AddProcedure("kernel32.dll", "GetTickCount", 0x7000'1000);
  services.AddProcedure("kernel32.dll", "Sleep", 0x7000'2000);
  services.AddProcedure("USER32.DLL", 2, 0x7100'0002);
  services.AddProcedure("USER32.DLL", "MessageBoxA", 0x7100'3000);
}

/// Inert services that also log what the loader asked of them and hold to account what it
/// obtained and gave back.
class RecordingServices : public flashhost::InertModuleServices {
 public:
  using InertModuleServices::InertModuleServices;

  std::vector<std::string> log;
  int imagesHeld = 0;
  int librariesHeld = 0;
  bool refuseAttach = false;  // the module's entry point returns FALSE for process attach

  std::uint8_t* AllocateImage(std::size_t size, flashhost::Error* error) override {
    std::uint8_t* image = InertModuleServices::AllocateImage(size, error);
    if (image) ++imagesHeld;
    return image;
  }
  void ReleaseImage(std::uint8_t* image, std::size_t size) override {
    --imagesHeld;
    log.push_back("release");
    InertModuleServices::ReleaseImage(image, size);
  }
  flashhost::LibraryHandle OpenLibrary(const std::string& name) override {
    flashhost::LibraryHandle library = InertModuleServices::OpenLibrary(name);
    if (library) {
      ++librariesHeld;
      m_names[library] = name;
      log.push_back("open " + name);
    }
    return library;
  }
  void CloseLibrary(flashhost::LibraryHandle library) override {
    --librariesHeld;
    log.push_back("close " + m_names[library]);
  }
  bool CallEntryPoint(std::uint8_t* image, std::uint32_t entryRva,
                      flashhost::EntryReason reason) override {
    const bool attach = reason == flashhost::EntryReason::ProcessAttach;
    log.push_back(attach ? "attach" : "detach");
    InertModuleServices::CallEntryPoint(image, entryRva, reason);
    return !(attach && refuseAttach);
  }

 private:
  std::map<flashhost::LibraryHandle, std::string> m_names;
};

}  // namespace test
