// The code providers on the Windows services: the class-object module run from memory, the
// Flash module found through the registry, and the empty providers.
#include <gtest/gtest.h>
#include <unknwn.h>
#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "flashhost/tflashocxcodeproviderbasedonstream.h"
#include "flashhost/tflashocxcodeproviderbasedonsysteminstalledocx.h"
#include "flashhost/win32/registry_flash_module.h"
#include "flashhost/win32/win32_locales.h"
#include "flashhost/win32/win32_module_services.h"
#include "test_modules.h"

namespace flashhost {
namespace {

using test::OwnMachineModules;

/// IUnknown, {00000000-0000-0000-C000-000000000046}: all the test module's objects have.
constexpr Guid kUnknownId{0, 0, 0, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
constexpr std::uint32_t kClassObjectVersion = 0x0B02CAEB;  // 11.2.202.235, packed

// The references classobject.dll's factory and objects hold, as the module counts them.
using ReferencesFunction = LONG (*)();

// Creates through `provider`, which holds the class-object module `loader` mapped: the object
// is had, the factory given back, and the object's last release frees it.
void ExpectCreatesThroughTheFactory(TFlashOCXCodeProvider& provider, const TDLLLoader& loader) {
  const auto references =
      reinterpret_cast<ReferencesFunction>(loader.FindExport(VORN_CLASSOBJECT_REFERENCES_EXPORT));
  ASSERT_NE(references, nullptr);
  void* object = nullptr;
  EXPECT_EQ(provider.CreateInstance(kUnknownId, &object), kSOk);
  ASSERT_NE(object, nullptr);
  EXPECT_EQ(references(), 1) << "the object's reference alone: the factory is released";
  static_cast<IUnknown*>(object)->Release();
  EXPECT_EQ(references(), 0);

  // The factory has no IOleObject objects; what it answers is not passed on, the empty slot
  // says it.
  object = nullptr;
  EXPECT_EQ(provider.CreateInstance(kOleObjectId, &object), kSOk);
  EXPECT_EQ(object, nullptr);
  EXPECT_EQ(references(), 0);
}

TEST(Win32CodeProvider, AProviderFromNoStreamCreatesNothing) {
  win32::Win32ModuleServices services;
  TFlashOCXCodeProviderBasedOnStream provider(nullptr, std::make_unique<TDLLLoader>(services),
                                              win32::Win32Locales());
  void* object = nullptr;
  EXPECT_EQ(provider.CreateInstance(kOleObjectId, &object), kEFail);
  EXPECT_EQ(object, nullptr);
  EXPECT_EQ(provider.GetModuleVersion(), 0u);
}

TEST(Win32CodeProvider, AProviderOverTheClassObjectModuleCreatesThroughItsFactory) {
  ASSERT_TRUE(OwnMachineModules().built);
  const std::vector<std::uint8_t> bytes = test::FileBytes(OwnMachineModules().classObject);
  win32::Win32ModuleServices services;
  auto loader = std::make_unique<TDLLLoader>(services);
  const TDLLLoader& module = *loader;
  MemoryByteStream stream(bytes);
  TFlashOCXCodeProviderBasedOnStream provider(&stream, std::move(loader), win32::Win32Locales());
  ASSERT_TRUE(provider.IsReady()) << provider.LoadError().message();
  EXPECT_EQ(provider.GetModuleVersion(), kClassObjectVersion);
  ExpectCreatesThroughTheFactory(provider, module);
}

// HKEY_CLASSES_ROOT of this process is a key of its own, empty at first: what a test registers
// is seen by no other test, and a Flash class registered on the machine not by this one.
class RegisteredFlashModuleTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(OwnMachineModules().built);
    m_classesName = "Software\\vorn-tests\\classes-" + std::to_string(GetCurrentProcessId());
    RegDeleteTreeA(HKEY_CURRENT_USER, m_classesName.c_str());
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, m_classesName.c_str(), 0, nullptr, 0,
                              KEY_ALL_ACCESS, nullptr, &m_classes, nullptr),
              ERROR_SUCCESS);
    ASSERT_EQ(RegOverridePredefKey(HKEY_CLASSES_ROOT, m_classes), ERROR_SUCCESS);
  }
  void TearDown() override {
    RegOverridePredefKey(HKEY_CLASSES_ROOT, nullptr);
    if (m_classes) RegCloseKey(m_classes);
    RegDeleteTreeA(HKEY_CURRENT_USER, m_classesName.c_str());
  }

  // Creates the Flash class's InprocServer32 key, with `value` of `type` as its default value
  // unless the type is REG_NONE.
  void Register(DWORD type, const std::vector<BYTE>& value) {
    HKEY key = nullptr;
    ASSERT_EQ(
        RegCreateKeyExA(m_classes, "CLSID\\{D27CDB6E-AE6D-11cf-96B8-444553540000}\\InprocServer32",
                        0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
        ERROR_SUCCESS);
    if (type != REG_NONE) {
      EXPECT_EQ(RegSetValueExA(key, nullptr, 0, type, value.data(), value.size()), ERROR_SUCCESS);
    }
    RegCloseKey(key);
  }
  void RegisterPath(DWORD type, const std::string& path) {
    std::vector<BYTE> value(path.begin(), path.end());
    value.push_back(0);
    Register(type, value);
  }

  static std::string FullPath(const char* path) {
    char full[MAX_PATH];
    const DWORD length = GetFullPathNameA(path, MAX_PATH, full, nullptr);
    return length > 0 && length < MAX_PATH ? std::string(full, length) : path;
  }

 private:
  std::string m_classesName;
  HKEY m_classes = nullptr;
};

TEST_F(RegisteredFlashModuleTest, WithoutAModuleItCanLoadTheProviderStaysEmpty) {
  constexpr DWORD kNoKey = ~DWORD{0};
  struct Case {
    const char* what;
    DWORD type;  // REG_NONE: the key without a value; kNoKey: not even the key
    std::vector<BYTE> value;
    const char* error;  // where the provider's reason starts
  };
  const std::string longPath = "C:\\" + std::string(300, 'a') + ".ocx";
  const auto text = [](const std::string& path) {
    std::vector<BYTE> value(path.begin(), path.end());
    value.push_back(0);
    return value;
  };
  const Case cases[] = {
      {"no Flash class",
       kNoKey,
       {},
       "finding the installed Flash module: no Flash class is registered"},
      {"no module path", REG_NONE, {}, "finding the installed Flash module: HKEY_CLASSES_ROOT"},
      {"a path too long", REG_SZ, text(longPath),
       "finding the installed Flash module: the module "},
      {"a number", REG_DWORD, {1, 0, 0, 0}, "finding the installed Flash module: the module path"},
      {"an empty path", REG_SZ, text(""), "finding the installed Flash module: the module path"},
      {"a missing file", REG_SZ, text("C:\\nowhere\\flash.ocx"),
       "reading the installed Flash module \"C:\\nowhere\\flash.ocx\": cannot open"},
      {"no class object", REG_SZ, text(FullPath(OwnMachineModules().ordinals)),
       "the Flash module: no export is named \"DllGetClassObject\""},
      {"another machine's", REG_SZ, text(FullPath(test::OtherMachineModules().classObject)),
       "loading the Flash module: the module's machine"},
  };
  for (const Case& c : cases) {
    TearDown();
    SetUp();
    if (c.type != kNoKey) Register(c.type, c.value);
    win32::Win32ModuleServices services;
    TFlashOCXCodeProviderBasedOnSystemInstalledOCX provider(win32::RegistryFlashModule(),
                                                            std::make_unique<TDLLLoader>(services),
                                                            win32::Win32Locales());
    EXPECT_FALSE(provider.IsReady()) << c.what;
    EXPECT_EQ(provider.LoadError().message().rfind(c.error, 0), 0u)
        << c.what << ": " << provider.LoadError().message();
    void* object = nullptr;
    EXPECT_EQ(provider.CreateInstance(kOleObjectId, &object), kEFail) << c.what;
    EXPECT_EQ(object, nullptr) << c.what;
    EXPECT_EQ(provider.GetModuleVersion(), 0u) << c.what;
  }
}

TEST_F(RegisteredFlashModuleTest, TheRegisteredModuleIsReadSharedAndNotKeptOpen) {
  char folder[MAX_PATH];
  ASSERT_GT(GetTempPathA(MAX_PATH, folder), 0u);
  const std::string copy =
      std::string(folder) + "vorn-flash-" + std::to_string(GetCurrentProcessId()) + ".ocx";
  struct Case {
    const char* what;
    DWORD type;
    std::string path;
  };
  SetEnvironmentVariableA("VORN_TEST_FLASH_FOLDER", folder);
  const Case cases[] = {
      {"a path", REG_SZ, copy},
      {"a path with a variable", REG_EXPAND_SZ,
       "%VORN_TEST_FLASH_FOLDER%" + copy.substr(std::string(folder).size())},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(CopyFileA(OwnMachineModules().classObject, copy.c_str(), FALSE)) << c.what;
    RegisterPath(c.type, c.path);
    // Another reader has the file open and lets others read it only.
    const HANDLE reader = CreateFileA(copy.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(reader, INVALID_HANDLE_VALUE) << c.what;
    win32::Win32ModuleServices services;
    auto loader = std::make_unique<TDLLLoader>(services);
    const TDLLLoader& module = *loader;
    TFlashOCXCodeProviderBasedOnSystemInstalledOCX provider(
        win32::RegistryFlashModule(), std::move(loader), win32::Win32Locales());
    CloseHandle(reader);
    ASSERT_TRUE(provider.IsReady()) << c.what << ": " << provider.LoadError().message();
    EXPECT_EQ(provider.GetModuleVersion(), kClassObjectVersion) << c.what;
    // The provider holds the module, not its file: the file can go.
    EXPECT_TRUE(DeleteFileA(copy.c_str())) << c.what << ": error " << GetLastError();
    ExpectCreatesThroughTheFactory(provider, module);
  }
  SetEnvironmentVariableA("VORN_TEST_FLASH_FOLDER", nullptr);
  DeleteFileA(copy.c_str());
}

}  // namespace
}  // namespace flashhost
