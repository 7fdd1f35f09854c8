// The module loader on the Windows services: the test modules mapped from memory by the loader,
// never by the system, and their code run.
#include <gtest/gtest.h>
#include <windows.h>

#include <map>
#include <string>
#include <vector>

#include "flashhost/tdllloader.h"
#include "flashhost/win32/win32_module_services.h"
#include "test_modules.h"

namespace flashhost {
namespace {

// What the services saw of sample.dll's whole life: the image, its two libraries opened in the
// order the module lists them (the linker's, which may differ between builds), attach and
// detach, the libraries closed in the order they were opened, the image given back.
void ExpectSampleLifecycle(const std::vector<std::string>& log) {
  // Exactly eight entries: allocate, two opens, attach, detach, two closes and release. The assert
  // also guards the log[1] read below.
  ASSERT_EQ(log.size(), 8u) << testing::PrintToString(log);
  const std::string kernel = "KERNEL32.dll";
  const std::string ordinals = VORN_ORDINALS_MODULE_NAME;
  // The order of the two libraries is taken from the log itself, and the expected list is built
  // around it.
  const bool kernelFirst = log[1] == "open " + kernel;
  const std::string& first = kernelFirst ? kernel : ordinals;
  const std::string& second = kernelFirst ? ordinals : kernel;
  const std::vector<std::string> expected = {"allocate",        "open " + first, "open " + second,
                                             "attach",          "detach",        "close " + first,
                                             "close " + second, "release"};
  EXPECT_EQ(log, expected);
}

using test::OwnMachineModules;
using test::SampleEvents;

// The real services, with a log of what the loader obtained, gave back and called.
class LoggingServices final : public win32::Win32ModuleServices {
 public:
  // Entries are appended in the order the loader made its calls.
  std::vector<std::string> log;

  std::uint8_t* AllocateImage(std::size_t size, Error* error) override {
    // Only successful allocations are logged, so an image that was refused never shows up as
    // allocated.
    std::uint8_t* image = Win32ModuleServices::AllocateImage(size, error);
    if (image) log.push_back("allocate");
    return image;
  }
  void ReleaseImage(std::uint8_t* image, std::size_t size) override {
    log.push_back("release");
    Win32ModuleServices::ReleaseImage(image, size);
  }
  LibraryHandle OpenLibrary(const std::string& name) override {
    LibraryHandle library = Win32ModuleServices::OpenLibrary(name);
    if (library) {
      // The name is stored per handle so that CloseLibrary can log it. A failed open is not
      // recorded at all.
      m_names[library] = name;
      log.push_back("open " + name);
    }
    return library;
  }
  void CloseLibrary(LibraryHandle library) override {
    log.push_back("close " + m_names[library]);
    Win32ModuleServices::CloseLibrary(library);
  }
  bool CallEntryPoint(std::uint8_t* image, std::uint32_t entryRva, EntryReason reason) override {
    // ProcessAttach is logged as "attach", and every other reason as "detach".
    log.push_back(reason == EntryReason::ProcessAttach ? "attach" : "detach");
    return Win32ModuleServices::CallEntryPoint(image, entryRva, reason);
  }

 private:
  std::map<LibraryHandle, std::string> m_names;
};

// Casts FindExport's address to the wanted function type. The result is null when no export has
// that name.
template <typename Function>
Function Export(const TDLLLoader& loader, const char* name) {
  return reinterpret_cast<Function>(loader.FindExport(name));
}
using IntFunction = int (*)();

class Win32LoaderTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(OwnMachineModules().built) << "the build found no mingw-w64 compiler for it";
    // Cleared so that SampleEvents starts empty in each test.
    SetEnvironmentVariableA(VORN_SAMPLE_EVENTS_VARIABLE, nullptr);
    // sample.dll's import, ordinals.dll, lies beside it: the system searches there too.
    ASSERT_TRUE(SetDllDirectoryA(OwnMachineModules().directory));
  }
  void TearDown() override {
    // Restores the default DLL search and clears the refusal variable that one test sets.
    SetDllDirectoryA(nullptr);
    SetEnvironmentVariableA(VORN_SAMPLE_REFUSE_ATTACH_VARIABLE, nullptr);
  }

  bool Load(TDLLLoader& loader, const std::vector<std::uint8_t>& bytes, Error* error) {
    // The stream is destroyed when Load returns. The exports called afterwards must therefore run
    // from the loader's own image.
    MemoryByteStream stream(bytes);
    return loader.Load(stream, error);
  }
};

TEST_F(Win32LoaderTest, SampleLoadsFromMemoryAndRunsBetweenAttachAndDetach) {
  const std::vector<std::uint8_t> bytes = test::FileBytes(OwnMachineModules().sample);
  LoggingServices services;
  {
    TDLLLoader loader(services);
    Error error;
    ASSERT_TRUE(Load(loader, bytes, &error)) << error.message();
    // GetModuleHandleA returns null for sample.dll, which shows it is mapped only by the loader
    // and not by the system.
    EXPECT_EQ(GetModuleHandleA("sample.dll"), nullptr) << "the system has not loaded it";
    EXPECT_NE(GetModuleHandleA(VORN_ORDINALS_MODULE_NAME), nullptr) << "its import, it has";
    EXPECT_EQ(SampleEvents(), "attach");

    const auto upper = Export<IntFunction>(loader, "GetValue");
    // GetValue and getvalue are different exports and return different values, so export lookup
    // must match case.
    const auto lower = Export<IntFunction>(loader, "getvalue");
    const auto byOrdinal = Export<IntFunction>(loader, "ValueByOrdinalImport");
    const auto relocated = Export<IntFunction>(loader, "SumThroughRelocatedFunctions");
    const auto processId = Export<DWORD (*)()>(loader, "ProcessIdByNamedImport");
    ASSERT_TRUE(upper && lower && byOrdinal && relocated && processId);
    EXPECT_EQ(upper(), VORN_SAMPLE_UPPER_VALUE);
    EXPECT_EQ(lower(), VORN_SAMPLE_LOWER_VALUE);
    EXPECT_EQ(byOrdinal(), VORN_ORDINALS_UNNAMED_VALUE);
    EXPECT_EQ(processId(), GetCurrentProcessId());
    // The table of function addresses holds them where the image lies.
    const auto* table = Export<IntFunction const*>(loader, "RelocatedFunctions");
    ASSERT_NE(table, nullptr);
    // The table's entries equal the exported addresses, which shows its pointers were relocated to
    // where the image lies.
    EXPECT_EQ(table[0], upper);
    EXPECT_EQ(table[1], lower);
    EXPECT_EQ(table[2], byOrdinal);
    EXPECT_EQ(relocated(),
              VORN_SAMPLE_UPPER_VALUE + VORN_SAMPLE_LOWER_VALUE + VORN_ORDINALS_UNNAMED_VALUE);
  }
  // Leaving the scope destroyed the loader, which called detach and gave everything back.
  EXPECT_EQ(SampleEvents(), "attach detach");
  EXPECT_EQ(GetModuleHandleA(VORN_ORDINALS_MODULE_NAME), nullptr) << "its import is freed";
  ExpectSampleLifecycle(services.log);
}

TEST_F(Win32LoaderTest, OrdinalsWithoutEntryPointLoadsAndUnloadsWithoutACall) {
  const std::vector<std::uint8_t> bytes = test::FileBytes(OwnMachineModules().ordinals);
  LoggingServices services;
  {
    TDLLLoader loader(services);
    Error error;
    ASSERT_TRUE(Load(loader, bytes, &error)) << error.message();
    const auto named = Export<IntFunction>(loader, VORN_ORDINALS_NAMED_EXPORT);
    ASSERT_NE(named, nullptr);
    EXPECT_EQ(named(), VORN_ORDINALS_NAMED_VALUE);
  }
  // Only allocate and release are logged: no library was opened and no entry point was called.
  EXPECT_EQ(services.log, (std::vector<std::string>{"allocate", "release"}));
}

TEST_F(Win32LoaderTest, ASampleThatRefusesAttachIsNotLoadedAndGivesEverythingBack) {
  const std::vector<std::uint8_t> bytes = test::FileBytes(OwnMachineModules().sample);
  SetEnvironmentVariableA(VORN_SAMPLE_REFUSE_ATTACH_VARIABLE, "1");
  LoggingServices services;
  TDLLLoader loader(services);
  Error error;
  EXPECT_FALSE(Load(loader, bytes, &error));
  // A refused attach still runs detach and closes the libraries, so the log matches a full load
  // and unload.
  EXPECT_EQ(error.message(), "the module's entry point refused process attach");
  EXPECT_FALSE(loader.IsLoaded());
  EXPECT_EQ(SampleEvents(), "attach detach");
  EXPECT_EQ(GetModuleHandleA(VORN_ORDINALS_MODULE_NAME), nullptr);
  ExpectSampleLifecycle(services.log);
}

TEST_F(Win32LoaderTest, AModuleOfTheOtherMachineIsRefusedBeforeAnythingIsObtained) {
  const test::Win32Modules& other = test::OtherMachineModules();
  ASSERT_TRUE(other.built) << "the build found no mingw-w64 compiler for it";
  for (const char* path : {other.sample, other.ordinals}) {
    const std::vector<std::uint8_t> bytes = test::FileBytes(path);
    LoggingServices services;
    TDLLLoader loader(services);
    Error error;
    EXPECT_FALSE(Load(loader, bytes, &error)) << path;
    // rfind with position 0 works as a starts-with test on the message.
    EXPECT_EQ(error.message().rfind("the module's machine ", 0), 0u) << error.message();
    // An empty log means the refusal came before any image was allocated or any library was
    // opened.
    EXPECT_TRUE(services.log.empty()) << path;
    EXPECT_EQ(SampleEvents(), "") << path;
  }
}

}  // namespace
}  // namespace flashhost
