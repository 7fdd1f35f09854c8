// The stand-in Flash control as the component runs it: start-up loads it from memory as the
// registered Flash module, through TFlashOCXLoader, and the control's own calls go through the
// hooks: its window class moved to the host under its new name, its cursor and menu, its tones,
// its generated code, its file opens and its URL binds of fake paths.
#include <gtest/gtest.h>
#include <ocidl.h>
#include <oleidl.h>
#include <windows.h>
// After windows.h, whose types it uses.
#include <mmsystem.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "../content_fakes.h"
#include "flashhost/flash_host_component.h"
#include "flashhost/win32/handle_byte_stream.h"
#include "flashhost/win32/import_hooks.h"
#include "flashhost/win32/shockwave_flash.h"
#include "flashhost/win32/win32_component_platform.h"
#include "standin_component.h"
#include "standin_host.h"
#include "test_modules.h"

namespace {

using flashhost::Error;
using flashhost::FlashHostComponent;
using flashhost::win32::IShockwaveFlash;
using test::Bstr;
using test::OwnMachineModules;

const std::string kMovieLines =
    "frames 2\n"
    "fscommand loaded yes\n";
const std::vector<std::wstring> kMovieLoaded = {L"ready 0", L"progress 100", L"ready 4",
                                                L"fscommand loaded|yes"};

// One Flash object of the component's provider, its events recorded.
class StandinComponentTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(OwnMachineModules().built);
    ASSERT_TRUE(SUCCEEDED(OleInitialize(nullptr)));
    flashhost::TFlashOCXCodeProvider* provider = FlashHostComponent::Process().CodeProvider();
    ASSERT_NE(provider, nullptr);
    void* object = nullptr;
    ASSERT_EQ(provider->CreateInstance(flashhost::kOleObjectId, &object), flashhost::kSOk);
    ASSERT_NE(object, nullptr);
    m_ole = static_cast<IOleObject*>(object);
    ASSERT_EQ(m_ole->QueryInterface(flashhost::win32::kShockwaveFlashId,
                                    reinterpret_cast<void**>(&m_flash)),
              S_OK);
    ASSERT_NE(test::Advise(m_ole, &m_sink, &m_point), 0u);
    char folder[MAX_PATH];
    ASSERT_NE(GetTempPathA(MAX_PATH, folder), 0u);
    m_folder =
        std::string(folder) + "vorn-standin-component-" + std::to_string(GetCurrentProcessId());
    ASSERT_TRUE(CreateDirectoryA(m_folder.c_str(), nullptr));
    ASSERT_TRUE(CreateDirectoryA((m_folder + "\\levels").c_str(), nullptr));
  }
  void TearDown() override {
    if (m_point) m_point->Release();
    if (m_flash) m_flash->Release();
    if (m_ole) m_ole->Release();
    DeleteFileA((m_folder + "\\levels\\first.movie").c_str());
    RemoveDirectoryA((m_folder + "\\levels").c_str());
    RemoveDirectoryA(m_folder.c_str());
    OleUninitialize();
  }

  // The number of a fresh fake path, now owned by `control`.
  static std::int32_t FakePathNumberOf(test::FakeControl& control) {
    flashhost::TContentManager& manager = *FlashHostComponent::Process().ContentManager();
    std::int32_t number = 0;
    flashhost::TContentManager::ParseMemoryPath(manager.NewMemoryPath(), &number, nullptr);
    manager.RegisterControl(number, &control);
    return number;
  }
  static std::string FakeFolder(std::int32_t number, char slash) {
    return std::string("Z:") + slash + "FromMemory" + slash +
           std::string(flashhost::kMemoryPathMarker) + slash + std::to_string(number) + slash;
  }
  static Bstr Wide(const std::string& text) {
    return Bstr(std::wstring(text.begin(), text.end()).c_str());
  }
  std::string Variable(const wchar_t* name) {
    Bstr value;
    EXPECT_EQ(m_flash->GetVariable(Bstr(name), value.out()), S_OK);
    const std::wstring text = value.text();
    return std::string(text.begin(), text.end());
  }

  IOleObject* m_ole = nullptr;
  IShockwaveFlash* m_flash = nullptr;
  test::RecordingEventSink m_sink;
  IConnectionPoint* m_point = nullptr;
  std::string m_folder;
};

TEST_F(StandinComponentTest, StartupLoadsTheRegisteredModuleFromMemory) {
  EXPECT_EQ(FlashHostComponent::Process().CodeProvider()->GetModuleVersion(),
            static_cast<std::uint32_t>(VORN_STANDIN_PACKED_VERSION));
  // Loaded from memory: the system knows no module of its name.
  EXPECT_EQ(GetModuleHandleA(VORN_STANDIN_MODULE_NAME), nullptr);
}

TEST_F(StandinComponentTest, ItsWindowIsOfItsRenamedClassUnderTheHostWithItsCursorAndMenu) {
  const HWND parent = CreateWindowExA(0, "STATIC", "host", WS_OVERLAPPEDWINDOW, 0, 0, 300, 200,
                                      nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
  ASSERT_NE(parent, nullptr) << "no window can be made without a display: tools/test-windows.sh "
                                "runs the tests on one";
  test::RecordingSite site(parent);
  ASSERT_EQ(m_ole->SetClientSite(&site), S_OK);
  const RECT bounds{0, 0, 100, 50};
  ASSERT_EQ(m_ole->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr, &site, 0, parent, &bounds), S_OK);
  IOleInPlaceObject* inPlace = nullptr;
  ASSERT_EQ(m_ole->QueryInterface(IID_IOleInPlaceObject, reinterpret_cast<void**>(&inPlace)), S_OK);
  HWND window = nullptr;
  EXPECT_EQ(inPlace->GetWindow(&window), S_OK);
  ASSERT_NE(window, nullptr);

  const std::string renamed = flashhost::RenamedWindowClass(
      VORN_STANDIN_WINDOW_CLASS, FlashHostComponent::Process().ModuleNumber());
  char className[256] = {};
  GetClassNameA(window, className, sizeof className);
  EXPECT_EQ(className, renamed);
  std::string mapped;
  EXPECT_TRUE(FlashHostComponent::Process().ClassNames()->Get(VORN_STANDIN_WINDOW_CLASS, &mapped));
  EXPECT_EQ(mapped, renamed);
  // The class and the window belong to the host, not to the image the system does not know.
  EXPECT_EQ(reinterpret_cast<HINSTANCE>(GetClassLongPtrA(window, GCLP_HMODULE)),
            flashhost::win32::HostInstance());
  EXPECT_EQ(reinterpret_cast<HINSTANCE>(GetWindowLongPtrA(window, GWLP_HINSTANCE)),
            flashhost::win32::HostInstance());

  const auto cursor = reinterpret_cast<HCURSOR>(GetClassLongPtrA(window, GCLP_HCURSOR));
  ASSERT_NE(cursor, nullptr);
  ICONINFO info{};
  ASSERT_TRUE(GetIconInfo(cursor, &info));
  EXPECT_FALSE(info.fIcon);
  if (info.hbmMask) DeleteObject(info.hbmMask);
  if (info.hbmColor) DeleteObject(info.hbmColor);
  const auto menu =
      reinterpret_cast<HMENU>(SendMessageA(window, VORN_STANDIN_GET_MENU_MESSAGE, 0, 0));
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(GetMenuItemID(GetSubMenu(menu, 0), 0), static_cast<UINT>(VORN_STANDIN_MENU_ITEM_ID));

  EXPECT_EQ(m_ole->Close(OLECLOSE_NOSAVE), S_OK);
  EXPECT_FALSE(IsWindow(window));
  inPlace->Release();
  EXPECT_EQ(m_ole->SetClientSite(nullptr), S_OK);
  DestroyWindow(parent);
}

TEST_F(StandinComponentTest, PlayOpensAndWritesWaveOutputThroughTheHooks) {
  const std::size_t before = FlashHostComponent::Process().SampleWidths()->Count();
  EXPECT_EQ(m_flash->Play(), S_OK);
  const flashhost::TMapCardinal2Cardinal& widths = *FlashHostComponent::Process().SampleWidths();
  if (waveOutGetNumDevs() == 0) {
    // No sound device (as under a test's Wine): neither tone opened one, and nothing is kept.
    EXPECT_EQ(widths.Count(), before);
  } else {
    // The 16-bit tone, then the 8-bit one: a device each, with its bytes per sample.
    ASSERT_EQ(widths.Count(), before + 2);
  }
}

TEST_F(StandinComponentTest, AFakePathOpensTheFileUnderItsControlsBaseAndItsCodeRuns) {
  std::ofstream(m_folder + "\\levels\\first.movie", std::ios::binary)
      << VORN_STANDIN_MOVIE_MAGIC "\n" + kMovieLines;
  test::FakeControl control;
  control.base = m_folder;
  const std::int32_t number = FakePathNumberOf(control);

  EXPECT_EQ(m_flash->put_Movie(Wide(FakeFolder(number, '\\') + "levels/first.movie")), S_OK);
  EXPECT_EQ(m_sink.events, kMovieLoaded);
  // The loader's flush made the control's generated code executable.
  EXPECT_EQ(Variable(L"" VORN_STANDIN_GENERATED_CODE_VARIABLE),
            std::to_string(VORN_STANDIN_GENERATED_CODE_RESULT));

  // Once the control is gone, its fake paths open nothing.
  FlashHostComponent::Process().ContentManager()->UnregisterControl(&control);
  m_sink.events.clear();
  EXPECT_EQ(m_flash->put_Movie(Wide(FakeFolder(number, '\\') + "levels/first.movie")), S_OK);
  EXPECT_EQ(m_sink.events, std::vector<std::wstring>{L"ready 0"});
}

TEST_F(StandinComponentTest, AUrlOfAFakePathIsAnsweredFromItsPendingMovie) {
  test::FakeControl control;
  auto movie = FlashHostComponent::Process().ContentManager()->CreateMovieStream(control, false, 0);
  ASSERT_EQ(control.calls.size(), 2u);
  const std::string path = control.calls[1].substr(std::string("PutMovie ").size());
  std::int32_t number = 0;
  ASSERT_TRUE(flashhost::TContentManager::ParseMemoryPath(path, &number, nullptr));
  const std::string url =
      "file:///" + FakeFolder(number, '/') + std::string(flashhost::kMemoryMovieFileName);

  // Bound before the movie is written: the bytes come as they are written, and the movie is
  // complete when its stream is released.
  EXPECT_EQ(m_flash->LoadMovie(0, Wide(url)), S_OK);
  EXPECT_EQ(m_sink.events, std::vector<std::wstring>{L"ready 0"});
  test::WriteText(*movie, VORN_STANDIN_MOVIE_MAGIC "\n");
  test::WriteText(*movie, kMovieLines);
  movie.reset();
  EXPECT_EQ(m_sink.events, kMovieLoaded);
  FlashHostComponent::Process().ContentManager()->UnregisterControl(&control);
}

}  // namespace
