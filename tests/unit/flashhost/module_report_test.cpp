#include "flashhost/module_report.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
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
  image.PutU32(image.resources + 12, 0x7FFF0000);  // the root's entry counts, past its size
  MemoryByteStream stream(image.bytes);
  std::string json;
  EXPECT_FALSE(InspectModule("a \"quoted\"\n\xFF name", stream, &json));
  EXPECT_EQ(json,
            "{\"file\": \"a \\\"quoted\\\"\\u000a\xEF\xBF\xBD name\", \"error\": \"resource "
            "directory at offset 0x0: NumberOfNamedEntries 0 + NumberOfIdEntries 32767 run past "
            "the directory's size 0x1C4\"}");
}

// The tool itself: a line per file, and exit status 0 only when every file was read.
TEST(ModuleReport, TheToolReadsEachFileAndFailsWhenOneCannotBeRead) {
  const std::filesystem::path folder = std::filesystem::temp_directory_path() /
                                       ("flashhost-inspect-test-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  const test::PeImage image = test::MakeSampleModule(PeKind::Pe32Plus).writer.Build();
  const std::filesystem::path module = folder / "module.dll";
  std::ofstream(module, std::ios::binary)
      .write(reinterpret_cast<const char*>(image.bytes.data()),
             static_cast<std::streamsize>(image.bytes.size()));
  const auto run = [](const std::string& arguments, std::string* output) {
    FILE* pipe = popen((std::string(VORN_FLASHHOST_INSPECT) + " " + arguments).c_str(), "r");
    char buffer[4096];
    while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) output->append(buffer, n);
    const int status = pclose(pipe);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  };
  std::string output;
  EXPECT_EQ(run(module.string(), &output), 0);
  EXPECT_EQ(output.find("{\"file\": \"" + module.string() + "\", \"machine\": \"x86-64\""), 0u)
      << output;
  EXPECT_EQ(std::count(output.begin(), output.end(), '\n'), 1);

  output.clear();
  const std::filesystem::path missing = folder / "missing.dll";
  EXPECT_EQ(run(module.string() + " " + missing.string() + " " + module.string(), &output), 1);
  EXPECT_EQ(std::count(output.begin(), output.end(), '\n'), 3) << output;
  EXPECT_NE(output.find("{\"file\": \"" + missing.string() + "\", \"error\": \"cannot open"),
            std::string::npos)
      << output;
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace flashhost
