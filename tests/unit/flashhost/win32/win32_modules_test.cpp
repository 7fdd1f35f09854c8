// The test modules loaded by the system's own loader: they hold what the module loader's tests
// take for granted (exports, imports by name and by ordinal, relocations, resources, an entry
// point that records its calls, a module without one), and a Windows program of this build
// runs under Wine.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "test_modules.h"

namespace {

using test::SampleEvents;

const test::Win32Modules& Modules() { return test::OwnMachineModules(); }

template <typename Function>
Function Export(HMODULE module, const char* name) {
  return reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}
using IntFunction = int (*)();

const IMAGE_NT_HEADERS* Headers(HMODULE module) {
  const auto* base = reinterpret_cast<const BYTE*>(module);
  return reinterpret_cast<const IMAGE_NT_HEADERS*>(
      base + reinterpret_cast<const IMAGE_DOS_HEADER*>(base)->e_lfanew);
}

BOOL CALLBACK CollectLanguage(HMODULE, LPCSTR, LPCSTR, WORD language, LONG_PTR languages) {
  reinterpret_cast<std::vector<WORD>*>(languages)->push_back(language);
  return TRUE;
}

class Win32ModulesTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(Modules().built) << "the build found no mingw-w64 compiler for this machine";
    SetEnvironmentVariableA(VORN_SAMPLE_EVENTS_VARIABLE, nullptr);
    // sample.dll imports ordinals.dll, which lies beside it, not beside this program.
    ASSERT_TRUE(SetDllDirectoryA(Modules().directory));
  }
  void TearDown() override { SetDllDirectoryA(nullptr); }
};

TEST_F(Win32ModulesTest, SampleRunsItsExportsAndImportsBetweenAttachAndDetach) {
  HMODULE sample = LoadLibraryA(Modules().sample);
  ASSERT_NE(sample, nullptr) << Modules().sample << ": error " << GetLastError();
  EXPECT_EQ(SampleEvents(), "attach");

  const auto upper = Export<IntFunction>(sample, "GetValue");
  const auto lower = Export<IntFunction>(sample, "getvalue");
  const auto byOrdinal = Export<IntFunction>(sample, "ValueByOrdinalImport");
  const auto relocated = Export<IntFunction>(sample, "SumThroughRelocatedFunctions");
  const auto processId = Export<DWORD (*)()>(sample, "ProcessIdByNamedImport");
  ASSERT_TRUE(upper && lower && byOrdinal && relocated && processId);
  EXPECT_EQ(upper(), VORN_SAMPLE_UPPER_VALUE);
  EXPECT_EQ(lower(), VORN_SAMPLE_LOWER_VALUE);
  EXPECT_EQ(byOrdinal(), VORN_ORDINALS_UNNAMED_VALUE);
  EXPECT_EQ(processId(), GetCurrentProcessId());
  EXPECT_EQ(relocated(),
            VORN_SAMPLE_UPPER_VALUE + VORN_SAMPLE_LOWER_VALUE + VORN_ORDINALS_UNNAMED_VALUE);
  // The loader tests map it elsewhere than its preferred base: it must carry relocations.
  const IMAGE_OPTIONAL_HEADER& optional = Headers(sample)->OptionalHeader;
  EXPECT_GT(optional.DataDirectory[IMAGE_DIRECTORY_ENTRY_BASERELOC].Size, 0u);
  EXPECT_TRUE(optional.DllCharacteristics & IMAGE_DLLCHARACTERISTICS_DYNAMIC_BASE);

  EXPECT_TRUE(FreeLibrary(sample));
  EXPECT_EQ(SampleEvents(), "attach detach");
}

// What the module loader does with a module that refuses attach is what the system does.
TEST_F(Win32ModulesTest, SampleRefusesAttachWhenAskedAndTheSystemTellsItDetach) {
  SetEnvironmentVariableA(VORN_SAMPLE_REFUSE_ATTACH_VARIABLE, "1");
  EXPECT_EQ(LoadLibraryA(Modules().sample), nullptr);
  SetEnvironmentVariableA(VORN_SAMPLE_REFUSE_ATTACH_VARIABLE, nullptr);
  EXPECT_EQ(SampleEvents(), "attach detach");
  EXPECT_EQ(GetModuleHandleA(VORN_ORDINALS_MODULE_NAME), nullptr) << "its import went with it";
}

TEST_F(Win32ModulesTest, SampleResourcesAreReadableByTheSystemInUsEnglishOnly) {
  HMODULE sample = LoadLibraryA(Modules().sample);
  ASSERT_NE(sample, nullptr) << Modules().sample << ": error " << GetLastError();

  std::vector<WORD> languages;
  EnumResourceLanguagesA(sample, MAKEINTRESOURCEA(16), MAKEINTRESOURCEA(1), CollectLanguage,
                         reinterpret_cast<LONG_PTR>(&languages));
  EXPECT_EQ(languages, std::vector<WORD>{MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US)});

  HMENU menu = LoadMenuA(sample, VORN_SAMPLE_MENU_NAME);
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(GetMenuItemID(GetSubMenu(menu, 0), 0), UINT{VORN_SAMPLE_MENU_ITEM_ID});
  DestroyMenu(menu);
  EXPECT_NE(LoadCursorA(sample, MAKEINTRESOURCEA(VORN_SAMPLE_CURSOR_GROUP_ID)), nullptr);
  FreeLibrary(sample);

  // The system's version reader agrees on both versions, and they differ.
  DWORD ignored = 0;
  std::vector<char> info(GetFileVersionInfoSizeA(Modules().sample, &ignored));
  ASSERT_FALSE(info.empty());
  ASSERT_TRUE(GetFileVersionInfoA(Modules().sample, 0, info.size(), info.data()));
  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT size = 0;
  ASSERT_TRUE(VerQueryValueA(info.data(), "\\", reinterpret_cast<void**>(&fixed), &size));
  EXPECT_EQ(fixed->dwProductVersionMS, (10u << 16) | 1u);
  EXPECT_EQ(fixed->dwProductVersionLS, (53u << 16) | 64u);
  EXPECT_EQ(fixed->dwFileVersionMS, (2u << 16) | 0u);
  EXPECT_EQ(fixed->dwFileVersionLS, (7u << 16) | 1u);
}

TEST_F(Win32ModulesTest, OrdinalsHasNoEntryPointAndOneExportWithoutAName) {
  HMODULE ordinals = LoadLibraryA(Modules().ordinals);
  ASSERT_NE(ordinals, nullptr) << Modules().ordinals << ": error " << GetLastError();
  EXPECT_EQ(Headers(ordinals)->OptionalHeader.AddressOfEntryPoint, 0u);

  const auto named = Export<IntFunction>(ordinals, VORN_ORDINALS_NAMED_EXPORT);
  const auto namedByOrdinal =
      Export<IntFunction>(ordinals, MAKEINTRESOURCEA(VORN_ORDINALS_NAMED_ORDINAL));
  const auto unnamed =
      Export<IntFunction>(ordinals, MAKEINTRESOURCEA(VORN_ORDINALS_UNNAMED_ORDINAL));
  ASSERT_TRUE(named && namedByOrdinal && unnamed);
  EXPECT_EQ(named, namedByOrdinal);
  EXPECT_EQ(named(), VORN_ORDINALS_NAMED_VALUE);
  EXPECT_EQ(unnamed(), VORN_ORDINALS_UNNAMED_VALUE);
  // Reachable by its ordinal alone, so a module importing it imports by ordinal.
  EXPECT_EQ(GetProcAddress(ordinals, "UnnamedValue"), nullptr);
  // Ordinals between the two are empty.
  EXPECT_EQ(GetProcAddress(ordinals, MAKEINTRESOURCEA(VORN_ORDINALS_NAMED_ORDINAL + 1)), nullptr);
  EXPECT_TRUE(FreeLibrary(ordinals));
}

}  // namespace
