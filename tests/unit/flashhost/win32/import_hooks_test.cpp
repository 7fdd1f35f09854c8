// The Flash module's import hooks and the component's start-up on Windows: which imports the
// loader replaces, window classes moved to the host under their new names, cursors and menus
// from a mapped image, the flush, the file opens, and what each hook does before start-up.
#include "flashhost/win32/import_hooks.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <windows.h>

#include <memory>
#include <string>

#include "../content_fakes.h"
#include "flashhost/byte_stream.h"
#include "flashhost/tcontentmanager.h"
#include "flashhost/win32/tflashocxloader.h"
#include "flashhost/win32/win32_component_platform.h"
#include "test_modules.h"

namespace {

using flashhost::Error;
using flashhost::FlashHostComponent;
using flashhost::ImportedProcedure;
using flashhost::win32::ComponentLibraryNames;
using flashhost::win32::HostInstance;
using flashhost::win32::Win32ComponentPlatform;
using test::OwnMachineModules;

// No Flash module is registered: the provider stays empty without a look at the registry.
class NoFlashModule final : public flashhost::RegisteredFlashModule {
 public:
  // Path fails with a message and Open gives no stream, so the component starts with an empty
  // provider.
  std::optional<std::string> Path(Error* error) const override {
    Error::Set(error, "none registered");
    return std::nullopt;
  }
  std::unique_ptr<flashhost::ByteStream> Open(const std::string&, Error*) const override {
    return nullptr;
  }
};

// A Windows platform without Flash. names, left at its default unless a test sets it, picks the
// files opened in place of urlmon and user32.
std::unique_ptr<Win32ComponentPlatform> PlatformWithoutFlash(ComponentLibraryNames names = {}) {
  return std::make_unique<Win32ComponentPlatform>(std::make_unique<NoFlashModule>(), names);
}

// Makes the protected InterceptImport callable from the tests.
class ExposedLoader : public flashhost::win32::TFlashOCXLoader {
 public:
  using TFlashOCXLoader::InterceptImport;
  using TFlashOCXLoader::TFlashOCXLoader;
};

// Each of the nine names must map to the address of its own hook function.
TEST(TFlashOCXLoaderTest, ReplacesTheNineImportsByTheirExactNamesOnly) {
  flashhost::win32::Win32ModuleServices services;
  ExposedLoader loader(services);
  namespace hooks = flashhost::win32;
  const std::pair<const char*, const void*> replaced[] = {
      {"CreateURLMoniker", reinterpret_cast<const void*>(&hooks::HookedCreateURLMoniker)},
      {"RegisterClassExA", reinterpret_cast<const void*>(&hooks::HookedRegisterClassExA)},
      {"CreateWindowExA", reinterpret_cast<const void*>(&hooks::HookedCreateWindowExA)},
      {"LoadCursorA", reinterpret_cast<const void*>(&hooks::HookedLoadCursorA)},
      {"LoadMenuA", reinterpret_cast<const void*>(&hooks::HookedLoadMenuA)},
      {"waveOutWrite", reinterpret_cast<const void*>(&hooks::HookedWaveOutWrite)},
      {"waveOutOpen", reinterpret_cast<const void*>(&hooks::HookedWaveOutOpen)},
      {"FlushInstructionCache", reinterpret_cast<const void*>(&hooks::HookedFlushInstructionCache)},
      {"CreateFileA", reinterpret_cast<const void*>(&hooks::HookedCreateFileA)},
  };
  for (const auto& [name, address] : replaced) {
    // The library is not looked at.
    for (const char* library : {"user32.dll", "no such library"}) {
      EXPECT_EQ(loader.InterceptImport(library, ImportedProcedure::ByName(name)),
                reinterpret_cast<std::uintptr_t>(address))
          << name;
    }
  }
  // Letter case, a W variant, a trailing space, a prefix, a neighbouring wave function and the
  // empty name all miss, and an import by ordinal is never intercepted.
  for (const char* other :
       {"registerclassexa", "CreateWindowExW", "LoadCursorA ", "CreateFile", "waveOutClose", ""}) {
    EXPECT_EQ(loader.InterceptImport("user32.dll", ImportedProcedure::ByName(other)), std::nullopt)
        << other;
  }
  EXPECT_EQ(loader.InterceptImport("user32.dll", ImportedProcedure::ByOrdinal(1)), std::nullopt);
}

// The default platform reads the registry. With no Flash class there, startup still succeeds, but
// creating the OLE object fails with kEFail and leaves the pointer null, and the module version is
// 0.
TEST(ComponentStartupTest, WithoutARegisteredFlashModuleStartupCompletesWithAnEmptyProvider) {
  // The registry's own answer: a fresh Wine prefix registers no Flash class.
  FlashHostComponent component;
  Error error;
  ASSERT_TRUE(component.Startup(std::make_unique<Win32ComponentPlatform>(), &error))
      << error.message();
  ASSERT_NE(component.CodeProvider(), nullptr);
  void* object = nullptr;
  EXPECT_EQ(component.CodeProvider()->CreateInstance(flashhost::kOleObjectId, &object),
            flashhost::kEFail);
  EXPECT_EQ(object, nullptr);
  EXPECT_EQ(component.CodeProvider()->GetModuleVersion(), 0u);
  EXPECT_NE(component.ContentManager(), nullptr);
}

// The first name is opened as urlmon and the second as user32, yet each message names the standard
// library. A file that opens but lacks CreateURLMoniker moves the failure from LoadLibrary to
// GetProcAddress.
TEST(ComponentStartupTest, AMissingSystemLibraryOrFunctionEndsStartupWithItsMessage) {
  struct Case {
    ComponentLibraryNames names;
    const char* message;
  };
  // kernel32 stands for a library without urlmon's functions.
  const Case cases[] = {
      {{"vorn-no-such-library.dll", "user32.dll"}, "LoadLibrary(urlmon.dll) failed"},
      {{"kernel32.dll", "user32.dll"}, "GetProcAddress(CreateURLMoniker) failed"},
      {{"urlmon.dll", "vorn-no-such-library.dll"}, "LoadLibrary(user32.dll) failed"},
  };
  for (const Case& c : cases) {
    FlashHostComponent component;
    Error error;
    EXPECT_FALSE(component.Startup(PlatformWithoutFlash(c.names), &error));
    EXPECT_EQ(error.message(), c.message);
  }
}

// Starts the component without Flash before each test; TearDown unregisters, under the host
// instance, every renamed class that Register recorded.
class ImportHooksTest : public testing::Test {
 protected:
  void SetUp() override {
    Error error;
    ASSERT_TRUE(m_component.Startup(PlatformWithoutFlash(), &error)) << error.message();
  }
  void TearDown() override {
    for (const std::string& name : m_classes) UnregisterClassA(name.c_str(), HostInstance());
  }

  // Registers through RegisterClassHook as the Flash module would, passing the executable's
  // instance in the description. The class ends up under HostInstance with a new name, which is
  // kept for TearDown.
  ATOM Register(const char* name, HINSTANCE instance = GetModuleHandleA(nullptr)) {
    WNDCLASSEXA description{};
    description.cbSize = sizeof description;
    description.lpfnWndProc = DefWindowProcA;
    description.hInstance = instance;
    description.lpszClassName = name;
    const ATOM atom =
        flashhost::win32::RegisterClassHook(m_component, HostInstance(), &description);
    // The new name is built from the class name and the component's module number.
    m_classes.push_back(flashhost::RenamedWindowClass(name, m_component.ModuleNumber()));
    return atom;
  }
  // Message-only windows: the tests run without a display, where Wine makes no other kind.
  HWND Create(LPCSTR className) {
    // Creation also goes through the hook, which turns the requested class name into its new one.
    return flashhost::win32::CreateWindowHook(m_component, HostInstance(), 0, className, "test",
                                              WS_POPUP, 0, 0, 10, 10, HWND_MESSAGE, nullptr,
                                              GetModuleHandleA(nullptr), nullptr);
  }

  FlashHostComponent m_component;
  std::vector<std::string> m_classes;
};

// The buffer starts zeroed, so a failed GetClassNameA gives an empty name.
std::string ClassOf(HWND window) {
  char name[256] = {};
  GetClassNameA(window, name, sizeof name);
  return name;
}

TEST_F(ImportHooksTest, AClassIsRegisteredUnderTheHostWithItsNewNameAndAgainAfterItsStaleOne) {
  const std::string renamed =
      flashhost::RenamedWindowClass("VornFlashWindow", m_component.ModuleNumber());
  ASSERT_NE(Register("VornFlashWindow"), 0);
  // Registered again: the first registration of the new name is removed, so this one works.
  ASSERT_NE(Register("VornFlashWindow"), 0);
  // Two registrations of one name leave a single map entry.
  EXPECT_EQ(m_component.ClassNames()->Count(), 1u);
  std::string mapped;
  // The map's key is the lower-case class name, and its value is the new name.
  ASSERT_TRUE(m_component.ClassNames()->Get("vornflashwindow", &mapped));
  EXPECT_EQ(mapped, renamed);
  WNDCLASSEXA found{};
  found.cbSize = sizeof found;
  EXPECT_TRUE(GetClassInfoExA(HostInstance(), renamed.c_str(), &found));
  // Only the new name exists under the host instance; the original name is not registered there.
  EXPECT_FALSE(GetClassInfoExA(HostInstance(), "VornFlashWindow", &found));

  // A window of the requested name, letter case aside, is of the new class.
  HWND window = Create("VORNFLASHWINDOW");
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(ClassOf(window), renamed);
  // The window belongs to the host instance, though Create passes the executable's.
  EXPECT_EQ(reinterpret_cast<HINSTANCE>(GetWindowLongPtrA(window, GWLP_HINSTANCE)), HostInstance());
  DestroyWindow(window);
}

// A class never registered through the hook is created unchanged, whether named by its atom or by
// its name.
TEST_F(ImportHooksTest, AnAtomOrANameNotInTheMapPassesThroughWindowCreation) {
  WNDCLASSEXA description{};
  description.cbSize = sizeof description;
  description.lpfnWndProc = DefWindowProcA;
  description.hInstance = HostInstance();
  description.lpszClassName = "VornPlainClass";
  const ATOM atom = RegisterClassExA(&description);
  ASSERT_NE(atom, 0);
  for (LPCSTR className : {static_cast<LPCSTR>(MAKEINTATOM(atom)), "VornPlainClass"}) {
    HWND window = Create(className);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(ClassOf(window), "VornPlainClass");
    DestroyWindow(window);
  }
  UnregisterClassA("VornPlainClass", HostInstance());
}

// Builds <temp>\vorn-hooks-test\images\a.txt holding 3 bytes, the file the fake path must reach.
TEST_F(ImportHooksTest, AFileOpenOfAFakePathOpensTheFileUnderItsControlsBase) {
  char folder[MAX_PATH] = {};
  ASSERT_NE(GetTempPathA(sizeof folder, folder), 0u);
  const std::string base = std::string(folder) + "vorn-hooks-test";
  CreateDirectoryA(base.c_str(), nullptr);
  CreateDirectoryA((base + "\\images").c_str(), nullptr);
  const std::string file = base + "\\images\\a.txt";
  HANDLE created = CreateFileA(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  ASSERT_NE(created, INVALID_HANDLE_VALUE);
  DWORD written = 0;
  WriteFile(created, "abc", 3, &written, nullptr);
  CloseHandle(created);

  test::FakeControl control;
  control.base = base;
  m_component.ContentManager()->RegisterControl(5, &control);
  // After the marker come the control number, 5, and a path relative to that control's base, using
  // either slash. The hook opens base\images\a.txt, and its size of 3 proves it is the file
  // written above.
  const std::string fake =
      "Z:\\FromMemory\\" + std::string(flashhost::kMemoryPathMarker) + "\\5\\images/a.txt";
  HANDLE opened = flashhost::win32::CreateFileHook(
      m_component, fake.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(opened, INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetFileSize(opened, nullptr), 3u);
  CloseHandle(opened);
  m_component.ContentManager()->UnregisterControl(&control);
  DeleteFileA(file.c_str());
  RemoveDirectoryA((base + "\\images").c_str());
  RemoveDirectoryA(base.c_str());
}

// Before Startup each hook does what the system function it replaces does: a class keeps its name
// and the instance from its description.
TEST(ImportHooksBeforeStartupTest, ActAsTheFunctionsTheyReplace) {
  FlashHostComponent notStarted;
  WNDCLASSEXA description{};
  description.cbSize = sizeof description;
  description.lpfnWndProc = DefWindowProcA;
  description.hInstance = GetModuleHandleA(nullptr);
  description.lpszClassName = "VornEarlyClass";
  ASSERT_NE(flashhost::win32::RegisterClassHook(notStarted, HostInstance(), &description), 0);
  WNDCLASSEXA found{};
  found.cbSize = sizeof found;
  // Registered under the executable's instance from the description, not under the host's.
  EXPECT_TRUE(GetClassInfoExA(GetModuleHandleA(nullptr), "VornEarlyClass", &found));
  HWND window = flashhost::win32::CreateWindowHook(notStarted, HostInstance(), 0, "VornEarlyClass",
                                                   "early", WS_POPUP, 0, 0, 10, 10, HWND_MESSAGE,
                                                   nullptr, GetModuleHandleA(nullptr), nullptr);
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(ClassOf(window), "VornEarlyClass");
  DestroyWindow(window);
  UnregisterClassA("VornEarlyClass", GetModuleHandleA(nullptr));

  // A fake path goes to the system as it is, and is not found there.
  const std::string fake = "Z:\\FromMemory\\" + std::string(flashhost::kMemoryPathMarker) +
                           "\\1\\" + std::string(flashhost::kMemoryMovieFileName);
  EXPECT_EQ(flashhost::win32::CreateFileHook(notStarted, fake.c_str(), GENERIC_READ,
                                             FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr),
            INVALID_HANDLE_VALUE);
  // A moniker is the system's own.
  IMoniker* moniker = nullptr;
  // Before startup the hook hands back the system's standard URL moniker, as its class id shows.
  ASSERT_EQ(
      flashhost::win32::CreateURLMonikerHook(notStarted, nullptr, L"http://example.com/", &moniker),
      S_OK);
  ASSERT_NE(moniker, nullptr);
  CLSID classId{};
  EXPECT_EQ(moniker->GetClassID(&classId), S_OK);
  EXPECT_TRUE(IsEqualCLSID(classId, CLSID_StdURLMoniker));
  moniker->Release();
}

// Loads a sample module built for this machine from disk. Its imports are found through the DLL
// directory set here, which is reset once Load returns.
TEST(ImportHooksResourceTest, CursorAndMenuComeFromTheMappedImage) {
  ASSERT_TRUE(OwnMachineModules().built);
  ASSERT_TRUE(SetDllDirectoryA(OwnMachineModules().directory));
  flashhost::win32::Win32ModuleServices services;
  flashhost::TDLLLoader loader(services);
  const std::vector<std::uint8_t> bytes = test::FileBytes(OwnMachineModules().sample);
  flashhost::MemoryByteStream stream(bytes);
  Error error;
  ASSERT_TRUE(loader.Load(stream, &error)) << error.message();
  SetDllDirectoryA(nullptr);
  // The mapped image's base serves as the module instance, so the hooks must read resources from
  // the mapping.
  const auto instance = reinterpret_cast<HINSTANCE>(loader.Image().data());

  HCURSOR cursor =
      flashhost::win32::LoadCursorHook(instance, MAKEINTRESOURCEA(VORN_SAMPLE_CURSOR_GROUP_ID));
  ASSERT_NE(cursor, nullptr);
  ICONINFO info{};
  // fIcon being false shows the group resource gave a cursor, not an icon.
  ASSERT_TRUE(GetIconInfo(cursor, &info));
  EXPECT_FALSE(info.fIcon);
  // GetIconInfo hands back bitmaps the caller must delete.
  if (info.hbmMask) DeleteObject(info.hbmMask);
  if (info.hbmColor) DeleteObject(info.hbmColor);
  DestroyCursor(cursor);
  // A group id the image lacks gives no cursor.
  EXPECT_EQ(flashhost::win32::LoadCursorHook(instance, MAKEINTRESOURCEA(99)), nullptr);

  HMENU menu = flashhost::win32::LoadMenuHook(instance, VORN_SAMPLE_MENU_NAME);
  ASSERT_NE(menu, nullptr);
  // The menu has one top item, whose submenu's first item carries the sample's item id.
  ASSERT_EQ(GetMenuItemCount(menu), 1);
  EXPECT_EQ(GetMenuItemID(GetSubMenu(menu, 0), 0), static_cast<UINT>(VORN_SAMPLE_MENU_ITEM_ID));
  DestroyMenu(menu);
  EXPECT_EQ(flashhost::win32::LoadMenuHook(instance, "NOMENU"), nullptr);
  // Not the system's: the menu is nowhere but in the image.
  EXPECT_EQ(flashhost::win32::LoadMenuHook(nullptr, VORN_SAMPLE_MENU_NAME), nullptr);
}

// With no instance the hook turns to the system, whose shared cursors are the same handles
// LoadCursorA returns.
TEST(ImportHooksResourceTest, AnEmptyInstanceGivesTheSystemCursor) {
  EXPECT_EQ(flashhost::win32::LoadCursorHook(nullptr, IDC_ARROW), LoadCursorA(nullptr, IDC_ARROW));
  EXPECT_EQ(flashhost::win32::LoadCursorHook(nullptr, IDC_IBEAM), LoadCursorA(nullptr, IDC_IBEAM));
}

// The page is committed read-write; after the hook its protection must be PAGE_EXECUTE_READWRITE,
// and the flush itself must succeed.
TEST(ImportHooksFlushTest, MakesTheRangeExecutableAndFlushes) {
  void* memory = VirtualAlloc(nullptr, 4096, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
  ASSERT_NE(memory, nullptr);
  EXPECT_TRUE(flashhost::win32::FlushInstructionCacheHook(GetCurrentProcess(), memory, 4096));
  MEMORY_BASIC_INFORMATION region{};
  ASSERT_EQ(VirtualQuery(memory, &region, sizeof region), sizeof region);
  EXPECT_EQ(region.Protect, static_cast<DWORD>(PAGE_EXECUTE_READWRITE));
  VirtualFree(memory, 0, MEM_RELEASE);
}

}  // namespace
