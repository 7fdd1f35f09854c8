/*
 * Tests TDLLLoader on PE32 and PE32+ images built by the test PeImageWriter. It checks that
 * mapping applies base relocations for a chosen base, and that each import is offered first to
 * InterceptImport and otherwise resolved through its library. It also checks that entry-point
 * calls, library opens and closes, and the image's release happen in a fixed order through the
 * module services, and that FindExport matches names exactly. RecordingServices supplies the base
 * and the procedures AddSampleProcedures registers, and logs each call; InertModuleServices is
 * used where nothing needs recording. A loader is built on its services object, which must outlive
 * it.
 */
#include "flashhost/tdllloader.h"

#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "flashhost/pe_bytes.h"
#include "pe_sample_module.h"

namespace flashhost {
namespace {

using test::MakeSampleModule;
using test::PeImage;
using test::RecordingServices;

const char* KindName(PeKind kind) { return kind == PeKind::Pe32 ? "PE32" : "PE32+"; }

// Each relocated slot must end holding the chosen base plus its target's RVA. With base
// 0x00400000, a target at RVA 0x1000 must read 0x00401000; on PE32+ with base 0x7FF6'1234'0000, it
// must read 0x7FF6'1234'1000.
TEST(TDLLLoader, AppliesRelocationsForTheChosenBase) {
  struct Case {
    PeKind kind;
    std::uint64_t base;  // the address the image is made for
  };
  const Case cases[] = {
      {PeKind::Pe32, 0x10000000},  // its own ImageBase: delta 0
      {PeKind::Pe32, 0x00400000},  // below it
      {PeKind::Pe32, 0xF0000000},
      // Above 4 GiB and across it: a 32-bit add would lose the carry.
      {PeKind::Pe32Plus, 0x7FF6'1234'0000},
      {PeKind::Pe32Plus, 0x1'0000'0000 - 0x2000},
  };
  for (const Case& c : cases) {
    const test::SampleModule module = MakeSampleModule(c.kind);
    PeImage image = module.writer.Build();
    // Bytes the file holds past the code's VirtualSize, up to SizeOfRawData, are no part of
    // the image.
    const std::uint32_t codeSize = image.U32(image.sectionTable + 8);
    ASSERT_LT(codeSize, image.U32(image.sectionTable + 16));
    // Marks the first file byte past VirtualSize. The mapped byte at the same RVA is checked below
    // to be 0, so the loader must copy no more than VirtualSize bytes of the section.
    image.bytes[image.FileOffset(test::PeImageWriter::kCodeRva) + codeSize] = 0xAB;
    RecordingServices services(c.base);
    test::AddSampleProcedures(services);
    TDLLLoader loader(services);
    MemoryByteStream stream(image.bytes);
    Error error;
    ASSERT_TRUE(loader.Load(stream, &error)) << KindName(c.kind) << ": " << error.message();

    const std::uint8_t* mapped = loader.Image().data();
    // Offset 56 of the optional header is SizeOfImage in both PE32 and PE32+, and the mapping must
    // be exactly that long.
    ASSERT_EQ(loader.Image().size(), image.U32(image.optionalHeader + 56));
    for (std::size_t i = 0; i < module.addressSlots.size(); ++i) {
      const std::uint8_t* slot = mapped + module.addressSlots[i];
      // PE32 slots hold 4-byte addresses, PE32+ slots 8-byte ones.
      const std::uint64_t value = c.kind == PeKind::Pe32 ? LoadU32(slot) : LoadU64(slot);
      EXPECT_EQ(value, c.base + module.addressTargets[i])
          << KindName(c.kind) << " base " << std::hex << c.base << ", address " << i;
    }
    EXPECT_EQ(std::memcmp(mapped, image.bytes.data(), 0x200), 0) << "headers";
    EXPECT_EQ(mapped[module.entry], 0xB8);
    EXPECT_EQ(mapped[test::PeImageWriter::kCodeRva + codeSize], 0) << KindName(c.kind);
  }
}

// Imports in the order the loader offers them to InterceptImport.
class InterceptingLoader : public TDLLLoader {
 public:
  using TDLLLoader::TDLLLoader;

  // One entry per offer, as "library name" or "library #ordinal", in the order the loader made the
  // offers.
  std::vector<std::string> offered;
  std::string interceptedName;  // intercepted: this name, or ordinal 7 of user32.dll

 protected:
  // For an intercepted import, returns 0x6000'0000 plus the offer's 1-based position, so the
  // address shows which offer won. Sleep is offered second and gets 0x6000'0002; user32 ordinal 7
  // is fifth and gets 0x6000'0005. nullopt leaves the import to its library.
  std::optional<std::uint64_t> InterceptImport(const std::string& library,
                                               const ImportedProcedure& procedure) override {
    // The ordinal, when there is one, labels the import instead of the name.
    const std::string what =
        procedure.ordinal ? "#" + std::to_string(*procedure.ordinal) : std::string(procedure.name);
    offered.push_back(library + " " + what);
    if (procedure.name == interceptedName || (library == "user32.dll" && procedure.ordinal == 7))
      return 0x6000'0000 + offered.size();
    return std::nullopt;
  }
};

TEST(TDLLLoader, OffersEveryImportToInterceptImportThenToItsLibrary) {
  struct Case {
    PeKind kind;
    bool bound;        // the lookup table names the procedures; the address table holds junk
    bool lookupTable;  // unbound: whether the lookup table is there at all
  };
  const Case cases[] = {
      {PeKind::Pe32, false, true},    {PeKind::Pe32, true, true},
      {PeKind::Pe32, false, false},   {PeKind::Pe32Plus, false, true},
      {PeKind::Pe32Plus, true, true}, {PeKind::Pe32Plus, false, false},
  };
  for (const Case& c : cases) {
    const std::string label = std::string(KindName(c.kind)) + (c.bound ? " bound" : "") +
                              (c.lookupTable ? "" : " without lookup table");
    test::SampleModule module = MakeSampleModule(c.kind, c.bound, c.lookupTable);
    // missing.dll does not open, as the zero addresses below show, yet both its imports are still
    // offered to InterceptImport first.
    module.writer.AddImport({"missing.dll", {"Gone", std::uint16_t{3}}});
    PeImage image = module.writer.Build();
    // Fills the first two lookup-table entries of the first library with a value naming no
    // procedure, so the expected names can only come from the address table.
    if (!c.bound && c.lookupTable) {
      // Unbound, the address table names the procedures even when a lookup table is there.
      const std::uint32_t width = c.kind == PeKind::Pe32 ? 4 : 8;
      for (std::uint32_t i = 0; i < 2; ++i) {
        image.PutU32(image.lookupTables[0] + i * width, 0x7FFFFFF0);
      }
    }
    RecordingServices services;
    test::AddSampleProcedures(services);
    InterceptingLoader loader(services);
    loader.interceptedName = "Sleep";
    MemoryByteStream stream(image.bytes);
    Error error;
    ASSERT_TRUE(loader.Load(stream, &error)) << label << ": " << error.message();

    // Offers follow the import tables in order, library by library and entry by entry, with named
    // and ordinal imports mixed within one library.
    EXPECT_EQ(loader.offered,
              (std::vector<std::string>{"KERNEL32.dll GetTickCount", "KERNEL32.dll Sleep",
                                        "user32.dll #2", "user32.dll MessageBoxA", "user32.dll #7",
                                        "missing.dll Gone", "missing.dll #3"}))
        << label;
    // Reads an import slot from the mapped image rather than the file, so it shows what the loader
    // wrote.
    const auto address = [&](std::size_t library, std::size_t index) {
      const std::uint8_t* slot = loader.Image().data() + image.addressTables[library] +
                                 index * (c.kind == PeKind::Pe32 ? 4 : 8);
      return c.kind == PeKind::Pe32 ? LoadU32(slot) : LoadU64(slot);
    };
    EXPECT_EQ(address(0, 0), 0x7000'1000u) << label;  // by name through the library
    EXPECT_EQ(address(0, 1), 0x6000'0002u) << label;  // intercepted by name
    EXPECT_EQ(address(1, 0), 0x7100'0002u) << label;  // by ordinal through the library
    EXPECT_EQ(address(1, 1), 0x7100'3000u) << label;
    EXPECT_EQ(address(1, 2), 0x6000'0005u) << label;  // intercepted by ordinal
    EXPECT_EQ(address(2, 0), 0u) << label;            // a library that does not open: no address
    EXPECT_EQ(address(2, 1), 0u) << label;
    EXPECT_EQ(address(2, 2), 0u) << label;  // the table's end stays
  }
}

TEST(TDLLLoader, CallsTheEntryPointAndGivesBackLibrariesAndMemoryInOrder) {
  enum class Entry { Agrees, Refuses, None };
  for (PeKind kind : {PeKind::Pe32, PeKind::Pe32Plus}) {
    for (Entry entry : {Entry::Agrees, Entry::Refuses, Entry::None}) {
      const std::string label =
          std::string(KindName(kind)) + (entry == Entry::Agrees    ? ""
                                         : entry == Entry::Refuses ? " refusing attach"
                                                                   : " without entry");
      test::SampleModule module = MakeSampleModule(kind);
      // A zero entry point means the module has none, so neither attach nor detach is logged.
      if (entry == Entry::None) module.writer.SetEntryPoint(0);
      const PeImage image = module.writer.Build();
      RecordingServices services;
      services.refuseAttach = entry == Entry::Refuses;
      test::AddSampleProcedures(services);
      {
        TDLLLoader loader(services);
        MemoryByteStream stream(image.bytes);
        Error error;
        if (entry == Entry::Refuses) {
          EXPECT_FALSE(loader.Load(stream, &error)) << label;
          EXPECT_EQ(error.message(), "the module's entry point refused process attach");
          EXPECT_FALSE(loader.IsLoaded()) << label;
        } else {
          ASSERT_TRUE(loader.Load(stream, &error)) << label << ": " << error.message();
          // A second Load on the same loader is refused.
          EXPECT_FALSE(loader.Load(stream)) << "a loader loads once";
        }
      }
      std::vector<std::string> expected = {"open KERNEL32.dll", "open user32.dll"};
      // Attach and detach are both expected whenever there is an entry point, the refusing case
      // included.
      if (entry != Entry::None) expected.push_back("attach");
      if (entry != Entry::None) expected.push_back("detach");
      // Libraries close in the order they were opened, and the image memory is released last.
      for (const char* step : {"close KERNEL32.dll", "close user32.dll", "release"}) {
        expected.push_back(step);
      }
      EXPECT_EQ(services.log, expected) << label;
      // The counts of held images and libraries must return to zero on every path.
      EXPECT_EQ(services.imagesHeld, 0) << label;
      EXPECT_EQ(services.librariesHeld, 0) << label;
    }
  }
}

TEST(TDLLLoader, FindsExportsByExactName) {
  for (PeKind kind : {PeKind::Pe32, PeKind::Pe32Plus}) {
    const test::SampleModule module = MakeSampleModule(kind);
    const PeImage image = module.writer.Build();
    InertModuleServices services;
    TDLLLoader loader(services);
    Error error;
    // Before Load there is nothing to search, and the error says so.
    EXPECT_EQ(loader.FindExport("Play", &error), nullptr) << "nothing is loaded";
    EXPECT_EQ(error.message(), "no module is loaded");
    MemoryByteStream stream(image.bytes);
    ASSERT_TRUE(loader.Load(stream));
    const std::uint8_t* base = loader.Image().data();
    EXPECT_EQ(loader.FindExport("Play"), base + module.playUpper);
    // "Play" and "play" are two exports at two addresses, so letter case decides which one is
    // found.
    EXPECT_EQ(loader.FindExport("play"), base + module.playLower);
    EXPECT_EQ(loader.FindExport("DllGetClassObject"), base + module.classObject);
    EXPECT_EQ(loader.FindExport("PLAY", &error), nullptr);
    EXPECT_EQ(error.message(), "no export is named \"PLAY\"");
    EXPECT_EQ(loader.FindExport("Pla", &error), nullptr) << "a prefix is not the name";
    // Its address is text naming another module's procedure, not code to call.
    EXPECT_EQ(loader.FindExport("Forwarded", &error), nullptr);
    EXPECT_EQ(error.message(), "export \"Forwarded\" is forwarded to \"NTDLL.RtlGetVersion\"");
  }
}

}  // namespace
}  // namespace flashhost
