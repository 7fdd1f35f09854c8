// The test modules of tests/support/win32_modules, built by mingw-w64, read and mapped by the
// portable loader without running them: what a real linker writes, for both machines.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "flashhost/inert_module_services.h"
#include "flashhost/pe_bytes.h"
#include "flashhost/pe_exports.h"
#include "flashhost/pe_resources.h"
#include "flashhost/pe_version.h"
#include "flashhost/tdllloader.h"
#include "win32_modules.h"

namespace flashhost {
namespace {

// One target architecture. pointerSize selects whether relocated table entries are read as 4 or 8
// bytes. base is passed to InertModuleServices as the load address, so every absolute address in
// the image must be moved to it.
struct Machine {
  const char* name;
  const test::Win32Modules& modules;
  std::uint32_t pointerSize;
  std::uint64_t base;  // the address the sample is relocated for, not its own ImageBase
};

// The x86-64 base lies above 4 GiB, so the eight-byte table entries only match if relocation
// writes their high half as well.
const Machine kMachines[] = {
    {"x86-64", test::kWin32ModulesX86_64, 8, 0x7FF6'1234'0000},
    {"i686", test::kWin32ModulesI686, 4, 0x0050'0000},
};

// Records every import offered to it and takes GetCurrentProcessId for itself.
class RecordingLoader : public TDLLLoader {
 public:
  using TDLLLoader::TDLLLoader;

  // Each offered import, in offer order, as "library name" or "library #ordinal". The test sorts
  // the list before comparing it.
  std::vector<std::string> offered;

 protected:
  // Returning an address answers the import directly. Returning nullopt hands it back to the
  // loader, which here lets the ordinal import reach the procedure registered with AddProcedure.
  std::optional<std::uint64_t> InterceptImport(const std::string& library,
                                               const ImportedProcedure& procedure) override {
    // An ordinal import is written as '#' plus its number, e.g. "#" followed by
    // VORN_ORDINALS_UNNAMED_ORDINAL, matching the form used in expectedOffers.
    offered.push_back(library + " " +
                      (procedure.ordinal ? "#" + std::to_string(*procedure.ordinal)
                                         : std::string(procedure.name)));
    // Only the by-name import of GetCurrentProcessId is answered here, with an arbitrary address
    // that is never called since the module is not run beyond its entry.
    if (procedure.name == "GetCurrentProcessId") return 0x1234;
    return std::nullopt;
  }
};

// Opens the file and loads it. An open or load error becomes a non-fatal failure carrying the
// error message. The result is whether the loader ends up loaded, so callers wrap it in
// ASSERT_TRUE to stop the case.
bool Load(TDLLLoader& loader, const char* path) {
  Error error;
  const std::unique_ptr<FileByteStream> stream = FileByteStream::Open(path, &error);
  EXPECT_TRUE(stream) << error.message();
  if (!stream) return false;
  EXPECT_TRUE(loader.Load(*stream, &error)) << path << ": " << error.message();
  return loader.IsLoaded();
}

// Reads one pointer-sized table entry: 4 bytes when size is 4 (i686), 8 bytes otherwise.
std::uint64_t Address(const std::uint8_t* at, std::uint32_t size) {
  return size == 4 ? LoadU32(at) : LoadU64(at);
}

// For each machine, the sample is mapped at the chosen base without a real library. The test then
// checks the relocated function table, case-sensitive export names, the full set of imports
// offered, a single ProcessAttach entry call, and version and resource lookups that succeed though
// no given locale is US English.
TEST(Win32ModulesMapped, SampleIsRelocatedAndItsImportsExportsAndResourcesAreFound) {
  for (const Machine& machine : kMachines) {
    ASSERT_TRUE(machine.modules.built) << machine.name << ": no mingw-w64 compiler was found";
    InertModuleServices services(machine.base);
    // The sample imports ordinals.dll's unnamed export by ordinal; registering it with the
    // services resolves that import without the library being mapped.
    services.AddProcedure(VORN_ORDINALS_MODULE_NAME, VORN_ORDINALS_UNNAMED_ORDINAL, 0x7007);
    RecordingLoader loader(services);
    ASSERT_TRUE(Load(loader, machine.modules.sample)) << machine.name;
    const std::span<const std::uint8_t> image = loader.Image();

    // The function table holds the three functions' addresses for the chosen base.
    const std::uint8_t* table = loader.FindExport("RelocatedFunctions");
    ASSERT_NE(table, nullptr) << machine.name;
    const char* functions[] = {"GetValue", "getvalue", "ValueByOrdinalImport"};
    // Entry i of RelocatedFunctions must equal base plus that export's RVA; e.g. on i686 an RVA of
    // 0x1010 gives 0x00501010.
    for (std::uint32_t i = 0; i < 3; ++i) {
      const std::optional<std::uint32_t> rva = FindExportRva(image, functions[i]);
      ASSERT_TRUE(rva) << machine.name << " " << functions[i];
      EXPECT_EQ(Address(table + i * machine.pointerSize, machine.pointerSize), machine.base + *rva)
          << machine.name << " " << functions[i];
    }
    // Export lookup is case-sensitive: GetValue and getvalue are two functions, and GETVALUE
    // matches neither.
    EXPECT_NE(loader.FindExport("GetValue"), loader.FindExport("getvalue")) << machine.name;
    EXPECT_EQ(loader.FindExport("GETVALUE"), nullptr) << machine.name;

    std::vector<std::string> expectedOffers = {"KERNEL32.dll GetCurrentProcessId",
                                               "KERNEL32.dll GetEnvironmentVariableA",
                                               "KERNEL32.dll SetEnvironmentVariableA",
                                               "KERNEL32.dll lstrcatA",
                                               "KERNEL32.dll lstrlenA",
                                               std::string(VORN_ORDINALS_MODULE_NAME) + " #" +
                                                   std::to_string(VORN_ORDINALS_UNNAMED_ORDINAL)};
    // Both lists are sorted because the order of imports follows the linker's layout, which the
    // test does not fix.
    std::sort(expectedOffers.begin(), expectedOffers.end());
    // Every import, whichever library the linker listed first.
    std::vector<std::string> offered = loader.offered;
    std::sort(offered.begin(), offered.end());
    EXPECT_EQ(offered, expectedOffers) << machine.name;
    // The sample has an entry point, so loading calls it exactly once with ProcessAttach; no
    // detach appears while the loader is still alive.
    EXPECT_EQ(services.EntryCalls(), std::vector<EntryReason>{EntryReason::ProcessAttach})
        << machine.name;

    // US English only, found with every locale different from it.
    const FixedLocales locales(1031, 1036, 1049);
    EXPECT_EQ(ReadImageVersion(image, locales), 0x0A013540u) << machine.name;
    std::span<const std::uint8_t> data;
    EXPECT_TRUE(FindImageResourceAnyLanguage(image, kResourceTypeGroupCursor,
                                             VORN_SAMPLE_CURSOR_GROUP_ID, locales, &data))
        << machine.name;
    EXPECT_TRUE(FindImageResourceAnyLanguage(image, kResourceTypeMenu, u"MAINMENU", locales, &data))
        << machine.name;
    // The lowercase name is not found, so named resources are matched exactly, not case-folded.
    EXPECT_FALSE(
        FindImageResourceAnyLanguage(image, kResourceTypeMenu, u"mainmenu", locales, &data))
        << machine.name;
  }
}

// For each machine, the ordinals module, which has no entry point, must load, export its named
// function and unload without any entry call being recorded.
TEST(Win32ModulesMapped, AModuleWithoutEntryPointLoadsAndUnloadsWithoutACall) {
  for (const Machine& machine : kMachines) {
    ASSERT_TRUE(machine.modules.built) << machine.name << ": no mingw-w64 compiler was found";
    InertModuleServices services(machine.base);
    {
      // The loader lives in its own scope so that it is destroyed, and the module unloaded, before
      // EntryCalls is checked below.
      TDLLLoader loader(services);
      ASSERT_TRUE(Load(loader, machine.modules.ordinals)) << machine.name;
      EXPECT_EQ(loader.Headers().entryPointRva, 0u) << machine.name;
      EXPECT_NE(loader.FindExport(VORN_ORDINALS_NAMED_EXPORT), nullptr) << machine.name;
      // The unnamed export is reachable by ordinal only, so a name lookup finds nothing.
      EXPECT_EQ(loader.FindExport("UnnamedValue"), nullptr) << "exported by ordinal alone";
    }
    EXPECT_TRUE(services.EntryCalls().empty()) << machine.name;
  }
}

// The stand-in Flash controls, both builds: what the component reads and hooks in them. Every
// import is answered here, with no library opened, and recorded by its plain name.
TEST(Win32ModulesMapped, TheStandinFlashControlsCarryTheirVersionExportsResourcesAndHookedImports) {
  // Answers every import itself with 0x1000, so no library is opened. It records only imports made
  // by name, since the hooks are matched by name.
  class AnsweringLoader : public TDLLLoader {
   public:
    using TDLLLoader::TDLLLoader;
    std::vector<std::string> names;

   protected:
    std::optional<std::uint64_t> InterceptImport(const std::string&,
                                                 const ImportedProcedure& procedure) override {
      if (!procedure.ordinal) names.emplace_back(procedure.name);
      return 0x1000;
    }
  };
  // What the component's import hooks replace: the stand-in must import each of them by name.
  const std::vector<std::string> hooked = {
      "CreateURLMoniker", "RegisterClassExA", "CreateWindowExA",       "LoadCursorA", "LoadMenuA",
      "waveOutWrite",     "waveOutOpen",      "FlushInstructionCache", "CreateFileA"};
  for (const Machine& machine : kMachines) {
    ASSERT_TRUE(machine.modules.built) << machine.name << ": no mingw-w64 compiler was found";
    // The two Flash control builds, each paired with the packed version its version resource must
    // yield.
    const struct {
      const char* path;
      std::uint32_t version;
    } builds[] = {{machine.modules.standinFlash, VORN_STANDIN_PACKED_VERSION},
                  {machine.modules.standinFlash6, VORN_STANDIN6_PACKED_VERSION}};
    // Each build gets fresh services and a fresh loader, so entry calls and recorded names never
    // carry over from the other build.
    for (const auto& build : builds) {
      InertModuleServices services(machine.base);
      AnsweringLoader loader(services);
      ASSERT_TRUE(Load(loader, build.path)) << build.path;
      const std::span<const std::uint8_t> image = loader.Image();

      const FixedLocales locales(1031, 1036, 1049);
      EXPECT_EQ(ReadImageVersion(image, locales), build.version) << build.path;
      EXPECT_NE(loader.FindExport("DllGetClassObject"), nullptr) << build.path;
      EXPECT_NE(loader.FindExport("DllCanUnloadNow"), nullptr) << build.path;
      std::span<const std::uint8_t> data;
      EXPECT_TRUE(FindImageResourceAnyLanguage(image, kResourceTypeGroupCursor,
                                               VORN_STANDIN_CURSOR_GROUP_ID, locales, &data))
          << build.path;
      EXPECT_TRUE(FindImageResourceAnyLanguage(image, kResourceTypeMenu, u"" VORN_STANDIN_MENU_NAME,
                                               locales, &data))
          << build.path;
      // Every hooked function must appear exactly once among the by-name imports of this build.
      for (const std::string& name : hooked) {
        EXPECT_EQ(std::count(loader.names.begin(), loader.names.end(), name), 1)
            << build.path << " imports " << name;
      }
      // Loading runs the control's entry point once for ProcessAttach, and the loader is still
      // alive here.
      EXPECT_EQ(services.EntryCalls(), std::vector<EntryReason>{EntryReason::ProcessAttach})
          << build.path;
    }
  }
}

}  // namespace
}  // namespace flashhost
