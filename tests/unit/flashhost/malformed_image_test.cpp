// Each case breaks one field of a valid image and expects the error to name the field and the
// value that is wrong; the loader gives back all it had obtained.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "flashhost/pe_exports.h"
#include "flashhost/pe_resources.h"
#include "flashhost/pe_version.h"
#include "flashhost/tdllloader.h"
#include "pe_sample_module.h"

namespace flashhost {
namespace {

using test::PeImage;

// Offsets into the optional header, the same in both kinds.
constexpr std::uint32_t kEntryPoint = 16;
// SizeOfImage and SizeOfHeaders sit at the same offsets in PE32 and PE32+, because PE32's
// BaseOfData together with its 4-byte ImageBase fills the same eight bytes as PE32+'s 8-byte
// ImageBase.
constexpr std::uint32_t kSizeOfImage = 56;
constexpr std::uint32_t kSizeOfHeaders = 60;

// The data directory array starts 96 bytes into a PE32 optional header and 112 into a PE32+ one.
// Entry n is at +8n, so +8 and +12 are the import directory's RVA and size, and the word at -4 is
// NumberOfRvaAndSizes.
std::uint32_t Directories(const PeImage& image, PeKind kind) {
  return image.optionalHeader + (kind == PeKind::Pe32 ? 96 : 112);
}

// The first relocation block's header and its first entry.
std::uint32_t FirstBlock(const PeImage& image) { return image.relocations; }

// what labels a failure; breaks damages a freshly built image of the given kind.
struct LoadCase {
  const char* what;
  std::function<void(PeImage&, PeKind)> breaks;
  const char* error;  // a part of the message; %K is replaced with the kind's word
};

// Beyond the refusal and its message, each case checks that no image or library is still held and
// no entry point was called. So a load that fails part way must release all it had obtained.
TEST(MalformedImage, LoadingRefusesItNamingTheFieldAndHoldsNothing) {
  // Writing 'Z' over the M of "MZ" gives bytes 5A 5A, hence 0x5A5A. Writing 'X' after "P" turns
  // the signature into 50 58, read as 0x5850. Messages cut short, such as "Machine 0x", are
  // matched only up to where they stop.
  const LoadCase cases[] = {
      {"no bytes", [](PeImage& i, PeKind) { i.bytes.clear(); },
       "the 0 bytes are fewer than a DOS header's 64 bytes"},
      {"e_magic", [](PeImage& i, PeKind) { i.bytes[0] = 'Z'; }, "e_magic 0x5A5A is not MZ"},
      {"e_lfanew past the end",
       [](PeImage& i, PeKind) { i.PutU32(0x3C, static_cast<std::uint32_t>(i.bytes.size())); },
       "e_lfanew 0x"},
      {"e_lfanew near 4 GiB", [](PeImage& i, PeKind) { i.PutU32(0x3C, 0xFFFFFFF0); },
       "e_lfanew 0xFFFFFFF0 is past the end"},
      {"signature", [](PeImage& i, PeKind) { i.bytes[i.ntHeaders + 1] = 'X'; },
       "signature 0x5850 at e_lfanew 0x80 is not PE"},
      {"machine of the other kind",
       [](PeImage& i, PeKind k) { i.PutU16(i.ntHeaders + 4, k == PeKind::Pe32 ? 0x8664 : 0x14C); },
       "Machine 0x"},
      {"optional header magic", [](PeImage& i, PeKind) { i.PutU16(i.optionalHeader, 0x107); },
       "optional header Magic 0x107"},
      {"SizeOfOptionalHeader short", [](PeImage& i, PeKind) { i.PutU16(i.ntHeaders + 20, 90); },
       "SizeOfOptionalHeader 0x5A is shorter than"},
      {"NumberOfRvaAndSizes", [](PeImage& i, PeKind k) { i.PutU32(Directories(i, k) - 4, 17); },
       "NumberOfRvaAndSizes 0x11"},
      {"SizeOfImage 0", [](PeImage& i, PeKind) { i.PutU32(i.optionalHeader + kSizeOfImage, 0); },
       "SizeOfImage 0x0"},
      {"SizeOfImage 4 GiB",
       [](PeImage& i, PeKind) { i.PutU32(i.optionalHeader + kSizeOfImage, 0xFFFFF000); },
       "SizeOfImage 0xFFFFF000"},
      {"SizeOfHeaders short of the section table",
       [](PeImage& i, PeKind) { i.PutU32(i.optionalHeader + kSizeOfHeaders, 0x100); },
       "SizeOfHeaders 0x100 does not hold the section table"},
      {"NumberOfSections", [](PeImage& i, PeKind) { i.PutU16(i.ntHeaders + 6, 200); },
       "NumberOfSections 200"},
      {"AddressOfEntryPoint",
       [](PeImage& i, PeKind) { i.PutU32(i.optionalHeader + kEntryPoint, 0x7FFFFFFF); },
       "AddressOfEntryPoint 0x7FFFFFFF is past SizeOfImage"},
      {"a section past the file",
       [](PeImage& i, PeKind) { i.PutU32(i.sectionTable + 20, 0x00FF0000); },
       "section 1 \".text\": PointerToRawData 0xFF0000"},
      {"a file cut short", [](PeImage& i, PeKind) { i.bytes.resize(i.bytes.size() - 0x200); },
       "PointerToRawData"},
      {"a section past SizeOfImage",
       [](PeImage& i, PeKind) { i.PutU32(i.sectionTable + 8, 0x00100000); },
       "section 1 \".text\": VirtualAddress 0x1000 + VirtualSize 0x100000 is past SizeOfImage"},
      {"a section over the headers", [](PeImage& i, PeKind) { i.PutU32(i.sectionTable + 12, 0); },
       "section 1 \".text\": VirtualAddress 0x0 lies within the headers"},
      {"relocation directory past SizeOfImage",
       [](PeImage& i, PeKind k) { i.PutU32(Directories(i, k) + 44, 0x00100000); },
       "relocation directory RVA 0x"},
      {"relocation block of size 0", [](PeImage& i, PeKind) { i.PutU32(FirstBlock(i) + 4, 0); },
       "SizeOfBlock 0x0 is below its 8-byte header"},
      {"relocation block past the directory",
       [](PeImage& i, PeKind) { i.PutU32(FirstBlock(i) + 4, 0x1000); },
       "SizeOfBlock 0x1000 runs past the directory's end"},
      {"relocation type of the other kind",
       [](PeImage& i, PeKind k) {
         // Reads the first relocation entry so that its 12-bit offset can be kept.
         const std::uint16_t entry = i.U16(FirstBlock(i) + 8);
         // Replaces the entry's top four bits with the other kind's type: 0xA (64-bit) in a PE32
         // image, 0x3 (32-bit) in a PE32+ one.
         i.PutU16(FirstBlock(i) + 8, (entry & 0xFFF) | (k == PeKind::Pe32 ? 0xA000 : 0x3000));
       },
       "entry 0 (0x"},
      {"relocation type 4",
       [](PeImage& i, PeKind) { i.bytes[i.FileOffset(FirstBlock(i) + 9)] = 0x40; },
       "type 4 is not applied in a %K image"},
      {"relocated address past the image",
       [](PeImage& i, PeKind) { i.PutU32(FirstBlock(i), 0x00FFF000); }, "the address at RVA 0xFFF"},
      {"import library name past the image",
       [](PeImage& i, PeKind) { i.PutU32(i.imports + 20 + 12, 0x00FFFFFF); },
       "import descriptor 1: Name RVA 0xFFFFFF is past the image"},
      {"import name past the image",
       [](PeImage& i, PeKind k) {
         // Entry 1 of the second descriptor's address table: entries are 4 bytes wide in PE32 and
         // 8 in PE32+.
         i.PutU32(i.addressTables[1] + (k == PeKind::Pe32 ? 4 : 8), 0x00FFFFF0);
       },
       "import descriptor 1 (\"user32.dll\"): entry 1: hint/name RVA 0xFFFFF0 is past the image"},
      {"import address table at 0", [](PeImage& i, PeKind) { i.PutU32(i.imports + 20 + 16, 0); },
       "import descriptor 1 (\"user32.dll\"): FirstThunk is 0"},
      {"import descriptors without an end",
       [](PeImage& i, PeKind k) {
         // Moves the import directory to the image's last 12 bytes. That is less than one 20-byte
         // descriptor, so the list can never reach its all-zero terminator.
         i.PutU32(Directories(i, k) + 8, i.U32(i.optionalHeader + kSizeOfImage) - 12);
         i.PutU32(Directories(i, k) + 12, 12);
       },
       "import descriptor 0 at RVA 0x"},
  };
  // Each kind and case starts from a newly built image, so no case's damage carries into the next.
  for (PeKind kind : {PeKind::Pe32, PeKind::Pe32Plus}) {
    const std::string kindName = kind == PeKind::Pe32 ? "PE32" : "PE32+";
    for (const LoadCase& c : cases) {
      PeImage image = test::MakeSampleModule(kind).writer.Build();
      c.breaks(image, kind);
      std::string expected = c.error;
      // Replaces only the first %K with "PE32" or "PE32+".
      if (const std::size_t at = expected.find("%K"); at != std::string::npos) {
        expected.replace(at, 2, kindName);
      }
      // The constructor's argument is the address the image is placed at; 0x20000000 fits 32-bit
      // addresses for both kinds.
      test::RecordingServices services(0x20000000);
      test::AddSampleProcedures(services);
      TDLLLoader loader(services);
      MemoryByteStream stream(image.bytes);
      Error error;
      EXPECT_FALSE(loader.Load(stream, &error)) << kindName << ", " << c.what;
      EXPECT_NE(error.message().find(expected), std::string::npos)
          << kindName << ", " << c.what << ": " << error.message();
      EXPECT_FALSE(loader.IsLoaded());
      EXPECT_EQ(services.imagesHeld, 0) << kindName << ", " << c.what;
      EXPECT_EQ(services.librariesHeld, 0) << kindName << ", " << c.what;
      EXPECT_TRUE(services.EntryCalls().empty()) << kindName << ", " << c.what;
    }
  }
}

// At 0xFFFFF000, a PE32 image's addresses would go past 32 bits, so Load must refuse the placement
// and release it.
TEST(MalformedImage, APe32ImageIsNotPlacedWhereItsAddressesDoNotFit) {
  const PeImage image = test::MakeSampleModule(PeKind::Pe32).writer.Build();
  test::RecordingServices services(0x1'0000'0000 - 0x1000);
  TDLLLoader loader(services);
  MemoryByteStream stream(image.bytes);
  Error error;
  EXPECT_FALSE(loader.Load(stream, &error));
  EXPECT_EQ(error.message(), "a PE32 image placed at 0xFFFFF000 does not fit 32-bit addresses");
  EXPECT_EQ(services.imagesHeld, 0);
}

// The loader reads no export, resource or version: lookups on a loaded image check their own
// tables, broken here in the mapped image.
struct LookupCase {
  const char* what;
  std::function<void(std::span<std::uint8_t>, const PeImage&)> breaks;
  const char* error;
};

// Writes value little-endian over size bytes at an RVA of the mapped image; size 2 is used for
// 16-bit fields.
void Put(std::span<std::uint8_t> image, std::uint32_t rva, std::uint32_t value, int size = 4) {
  for (int i = 0; i < size; ++i) image[rva + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

// The top byte is widened to uint32_t before the shift by 24; an int shifted into its sign bit
// would overflow.
std::uint32_t Get(std::span<const std::uint8_t> image, std::uint32_t rva) {
  return image[rva] | image[rva + 1] << 8 | image[rva + 2] << 16 |
         static_cast<std::uint32_t>(image[rva + 3]) << 24;
}

// The version resource's data entry: the one whose OffsetToData is the resource's RVA.
std::uint32_t VersionDataEntry(std::span<const std::uint8_t> image, const PeImage& layout) {
  // Steps through the resource tree four bytes at a time until it finds a word equal to the
  // version resource's RVA. That word is the data entry's OffsetToData, which starts the entry.
  std::uint32_t at = layout.resources;
  while (Get(image, at) != layout.versionResource) at += 4;
  return at;
}

// Each case loads an intact image and then damages the mapped copy, so the refusal must come from
// the lookup's own checks and not from Load.
TEST(MalformedImage, LookupsRefuseItNamingTheField) {
  const LookupCase exportCases[] = {
      {"SizeOfImage changed after mapping",
       [](auto image, const PeImage& i) { Put(image, i.optionalHeader + kSizeOfImage, 0x100000); },
       "SizeOfImage 0x100000 in the mapped headers is not the image's size 0x"},
      {"export ordinal index past the table",
       [](auto image, const PeImage& i) { Put(image, i.exportOrdinals, 7, 2); },
       "export \"Play\": AddressOfNameOrdinals[0] 7 is past NumberOfFunctions 4"},
      {"export name table past the image",
       [](auto image, const PeImage& i) {
         // Offset 32 of the export directory is AddressOfNames. Pointing it 8 bytes before the
         // image's end leaves no room for 4 four-byte names.
         Put(image, i.exports + 32, static_cast<std::uint32_t>(image.size()) - 8);
       },
       "with NumberOfNames 4 is past the image"},
      {"export name past the image",
       [](auto image, const PeImage& i) { Put(image, i.exportNames, 0xFFFFFF); },
       "export AddressOfNames[0] 0xFFFFFF is 0, past the image"},
      {"export address past the image",
       [](auto image, const PeImage& i) { Put(image, i.exportFunctions, 0xFFFFFF); },
       "export \"Play\": AddressOfFunctions[0] 0xFFFFFF is 0 or past the image"},
  };
  // The root holds the named type "DATA" first, then the types 16, 12 and 4.
  const LookupCase versionCases[] = {
      {"SizeOfImage changed after mapping",
       [](auto image, const PeImage& i) { Put(image, i.optionalHeader + kSizeOfImage, 0x100000); },
       "SizeOfImage 0x100000 in the mapped headers is not the image's size 0x"},
      {"resource offset looping back to itself",
       [](auto image, const PeImage& i) { Put(image, i.resources + 16 + 8 + 4, 0x80000000); },
       "resource directory at offset 0x0, entry 1: OffsetToData 0x80000000 leads back to its "
       "own directory"},
      {"resource name level leading to data",
       [](auto image, const PeImage& i) {
         // resources + 16 is the first entry after the root's 16-byte header; +8 moves to the
         // second entry and +4 to its OffsetToData. Keeping only the low 16 bits clears the high
         // bit that marks a subdirectory. In the case before, 0x80000000 is a subdirectory at
         // offset 0, which is the root itself.
         Put(image, i.resources + 16 + 8 + 4, Get(image, i.resources + 16 + 8 + 4) & 0xFFFF);
       },
       "leads to data where a directory belongs"},
      {"resource entries past the directory",
       [](auto image, const PeImage& i) { Put(image, i.resources + 14, 0x7FFF, 2); },
       "NumberOfNamedEntries 1 + NumberOfIdEntries 32767 run past the directory's size"},
      {"resource data past the image",
       [](auto image, const PeImage& i) { Put(image, VersionDataEntry(image, i) + 4, 0xFFFFFF); },
       "+ Size 0xFFFFFF is past the image"},
      {"version block shorter than its header",
       [](auto image, const PeImage& i) { Put(image, i.versionResource, 30, 2); },
       "version block: wLength 30 is shorter than its 38-byte header"},
      {"version block longer than its resource",
       [](auto image, const PeImage& i) { Put(image, i.versionResource, 93, 2); },
       "version block: wLength 93 is shorter than its 38-byte header or longer than the "
       "resource's 92 bytes"},
      {"fixed information past the block",
       [](auto image, const PeImage& i) { Put(image, i.versionResource, 60, 2); },
       "version block: the fixed file information at offset 40 runs past wLength 60"},
  };
  // The layout is built once per kind, and each case loads its own copy from those bytes.
  for (PeKind kind : {PeKind::Pe32, PeKind::Pe32Plus}) {
    const PeImage layout = test::MakeSampleModule(kind).writer.Build();
    // With exports set, the case must make FindExport("Play") give null; otherwise it must make
    // ReadImageVersion give 0. Either way the error must contain the case's text. The ASSERT
    // leaves only the lambda.
    const auto run = [&](std::span<const LookupCase> cases, bool exports) {
      for (const LookupCase& c : cases) {
        InertModuleServices services;
        TDLLLoader loader(services);
        MemoryByteStream stream(layout.bytes);
        ASSERT_TRUE(loader.Load(stream));
        c.breaks(loader.Image(), layout);
        Error error;
        if (exports) {
          EXPECT_EQ(loader.FindExport("Play", &error), nullptr) << c.what;
        } else {
          EXPECT_EQ(ReadImageVersion(loader.Image(), FixedLocales(), &error), 0u) << c.what;
        }
        EXPECT_NE(error.message().find(c.error), std::string::npos)
            << c.what << ": " << error.message();
      }
    };
    run(exportCases, true);
    run(versionCases, false);
  }
}

}  // namespace
}  // namespace flashhost
