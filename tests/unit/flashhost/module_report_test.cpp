/*
 * Checks InspectModule's one-line JSON report on images built by the test writer and read through
 * a MemoryByteStream. For the sample module of each kind it lists machine, kind, exports, the
 * resource tree and the product version. For a bare image it gives empty lists and a null version.
 * For a broken resource directory it returns false, and the JSON holds the error with the file
 * name escaped.
 */
#include "flashhost/module_report.h"

#include <gtest/gtest.h>

#include <string>

#include "pe_sample_module.h"

namespace flashhost {
namespace {

TEST(ModuleReport, DescribesAModuleInOneLineOfJson) {
  const struct {
    PeKind kind;
    const char* machine;
  } kinds[] = {{PeKind::Pe32, "\"machine\": \"x86\", \"kind\": \"PE32\""},
               {PeKind::Pe32Plus, "\"machine\": \"x86-64\", \"kind\": \"PE32+\""}};
  for (const auto& k : kinds) {
    const test::PeImage image = test::MakeSampleModule(k.kind).writer.Build();
    MemoryByteStream stream(image.bytes);
    std::string json;
    EXPECT_TRUE(InspectModule("flash.ocx", stream, &json));
    // The packed version holds one part per byte: 10<<24 | 1<<16 | 53<<8 | 64 = 167851328.
    EXPECT_EQ(json,
              std::string("{\"file\": \"flash.ocx\", ") + k.machine +
                  ", \"exports\": [\"Play\", \"play\", \"DllGetClassObject\", \"Forwarded\"], "
                  "\"resources\": [{\"type\": \"DATA\", \"names\": [{\"name\": \"__GDF_XML\", "
                  "\"languages\": [0]}]}, {\"type\": 16, \"names\": [{\"name\": 1, "
                  "\"languages\": [1033]}]}, {\"type\": 12, \"names\": [{\"name\": 101, "
                  "\"languages\": [1033]}]}, {\"type\": 4, \"names\": [{\"name\": 102, "
                  "\"languages\": [1033]}]}], \"productVersion\": {\"packed\": 167851328, "
                  "\"parts\": [10, 1, 53, 64]}}");
  }

  // A writer given nothing builds an image with no exports, resources or version.
  test::PeImageWriter bare(PeKind::Pe32);
  const test::PeImage image = bare.Build();
  MemoryByteStream stream(image.bytes);
  std::string json;
  EXPECT_TRUE(InspectModule("bare.dll", stream, &json));
  EXPECT_EQ(json,
            "{\"file\": \"bare.dll\", \"machine\": \"x86\", \"kind\": \"PE32\", \"exports\": [], "
            "\"resources\": [], \"productVersion\": null}");
}

TEST(ModuleReport, AModuleThatCannotBeReadGivesItsError) {
  test::PeImage image = test::MakeSampleModule(PeKind::Pe32).writer.Build();
  // Offset 12 of the root is NumberOfNamedEntries, and offset 14 is NumberOfIdEntries. This 32-bit
  // write sets them to 0 and 0x7FFF (32767).
  image.PutU32(image.resources + 12, 0x7FFF0000);  // the root's entry counts, past its size
  MemoryByteStream stream(image.bytes);
  std::string json;
  EXPECT_FALSE(InspectModule("a \"quoted\"\n\xFF name", stream, &json));
  EXPECT_EQ(json,
            "{\"file\": \"a \\\"quoted\\\"\\u000a\xEF\xBF\xBD name\", \"error\": \"resource "
            "directory at offset 0x0: NumberOfNamedEntries 0 + NumberOfIdEntries 32767 run past "
            "the directory's size 0x1C4\"}");
}

}  // namespace
}  // namespace flashhost
