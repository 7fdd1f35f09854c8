// The stand-in Flash control, loaded from memory by the stream code provider and created
// through it as the player control creates the Flash object: its version, its properties,
// its events through the connection point, its movies from files and URLs, and its window.
#include <gtest/gtest.h>
#include <ocidl.h>
#include <olectl.h>
#include <oleidl.h>
#include <windows.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "flashhost/tflashocxcodeproviderbasedonstream.h"
#include "flashhost/win32/shockwave_flash.h"
#include "flashhost/win32/win32_locales.h"
#include "flashhost/win32/win32_module_services.h"
#include "standin_host.h"
#include "test_modules.h"

namespace flashhost {
namespace {

using test::Bstr;
using test::OwnMachineModules;
using win32::IShockwaveFlash;

// The stand-in of `path` mapped by the loader from its bytes, registered nowhere, and one Flash
// object of it.
class StandinFlash {
 public:
  // m_bytes is declared before m_stream, so the file's bytes are already read when m_stream is
  // built from them; swapping the two fields would build the stream over an empty vector.
  explicit StandinFlash(const char* path) : m_bytes(test::FileBytes(path)), m_stream(m_bytes) {
    // The raw pointer is taken before the unique_ptr is moved into the provider, because `loader`
    // is empty after the move; m_loader is only read afterwards, for the image and its exports.
    auto loader = std::make_unique<TDLLLoader>(m_services);
    m_loader = loader.get();
    m_provider = std::make_unique<TFlashOCXCodeProviderBasedOnStream>(&m_stream, std::move(loader),
                                                                      win32::Win32Locales());
    void* object = nullptr;
    // If creation fails or yields no object, m_ole and m_flash stay null, and the tests stop at
    // their ASSERT_NE on ole() or flash() rather than calling through a null pointer.
    if (m_provider->CreateInstance(kOleObjectId, &object) == kSOk && object) {
      m_ole = static_cast<IOleObject*>(object);
      // The result is not checked: m_flash keeps its null start when the object offers no
      // IShockwaveFlash.
      m_ole->QueryInterface(win32::kShockwaveFlashId, reinterpret_cast<void**>(&m_flash));
    }
  }
  // Copies are refused because the destructor releases the two references it holds; a copy would
  // release them a second time.
  StandinFlash(const StandinFlash&) = delete;
  StandinFlash& operator=(const StandinFlash&) = delete;
  // The body runs before any member is destroyed, so both references are given back while
  // m_provider, and the module it loaded, still exist.
  ~StandinFlash() {
    if (m_flash) m_flash->Release();
    if (m_ole) m_ole->Release();
  }

  const TFlashOCXCodeProviderBasedOnStream& provider() const { return *m_provider; }
  IOleObject* ole() const { return m_ole; }
  IShockwaveFlash* flash() const { return m_flash; }
  HINSTANCE instance() const { return reinterpret_cast<HINSTANCE>(m_loader->Image().data()); }
  /// The module's DllCanUnloadNow: S_OK once no object is left.
  HRESULT CanUnloadNow() const {
    using Function = HRESULT(WINAPI*)();
    // The export is looked up in the image the loader mapped itself, as no module of this image is
    // known to the system.
    return reinterpret_cast<Function>(m_loader->FindExport("DllCanUnloadNow"))();
  }
  // Drops the test's two references so that CanUnloadNow can report S_OK; nulling them keeps the
  // destructor from releasing them again. Both must still be held when it is called.
  void ReleaseObject() {
    m_flash->Release();
    m_ole->Release();
    m_flash = nullptr;
    m_ole = nullptr;
  }

  // Returns a reference the caller must release, or nullptr when the object does not offer `id`.
  template <typename Interface>
  Interface* Query(REFIID id) const {
    void* object = nullptr;
    return m_ole->QueryInterface(id, &object) == S_OK ? static_cast<Interface*>(object) : nullptr;
  }

 private:
  std::vector<std::uint8_t> m_bytes;
  MemoryByteStream m_stream;
  win32::Win32ModuleServices m_services;
  // Not owned: the loader belongs to m_provider.
  const TDLLLoader* m_loader = nullptr;
  std::unique_ptr<TFlashOCXCodeProviderBasedOnStream> m_provider;
  IOleObject* m_ole = nullptr;
  IShockwaveFlash* m_flash = nullptr;
};

// Each test runs between OleInitialize and OleUninitialize, and every movie file it wrote is
// deleted afterwards.
class StandinFlashTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(OwnMachineModules().built);
    ASSERT_TRUE(SUCCEEDED(OleInitialize(nullptr)));
  }
  void TearDown() override {
    for (const std::string& file : m_files) DeleteFileA(file.c_str());
    OleUninitialize();
  }

  /// A movie file of `lines` after the magic line, padded with a comment to `size` bytes when
  /// that is longer.
  std::string WriteMovie(const std::string& lines, std::size_t size = 0) {
    // The name holds the process id and the count of files written so far, so each file of a test
    // has a path of its own, e.g. "vorn-standin-40-0.movie", then "-1".
    char folder[MAX_PATH];
    GetTempPathA(MAX_PATH, folder);
    const std::string path = std::string(folder) + "vorn-standin-" +
                             std::to_string(GetCurrentProcessId()) + "-" +
                             std::to_string(m_files.size()) + ".movie";
    std::string text = VORN_STANDIN_MOVIE_MAGIC "\n" + lines;
    // The padding is "#", size - length - 2 dashes and "\n", size - length bytes in all: text of
    // 150 bytes asked to be 1024 gets 1 + 872 + 1 = 874 bytes, 1024 in total.
    if (text.size() + 2 < size) text += "#" + std::string(size - text.size() - 2, '-') + "\n";
    // Binary mode keeps "\r\n" and "\n" as written, so the file has exactly the size asked for.
    std::ofstream(path, std::ios::binary) << text;
    m_files.push_back(path);
    return path;
  }

  // Widens each char by its value, so only ASCII text comes out right.
  static Bstr Wide(const std::string& text) {
    return Bstr(std::wstring(text.begin(), text.end()).c_str());
  }

 private:
  // Every path WriteMovie made, for TearDown to delete; its size also numbers the next file.
  std::vector<std::string> m_files;
};

// Calls slot `slot` of `object`'s table as a method of `Arguments`, as a caller that knows the
// layout by position does.
template <typename... Arguments>
HRESULT CallSlot(IShockwaveFlash* object, int slot, Arguments... arguments) {
  using Method = HRESULT(STDMETHODCALLTYPE*)(IShockwaveFlash*, Arguments...);
  // In COM's layout the object's first pointer points at its method table; entry `slot` is called
  // with the object as its first argument, as a C caller would.
  return (*reinterpret_cast<Method**>(object))[slot](object, arguments...);
}

// Both builds are loaded in turn, each by a StandinFlash of its own that is destroyed at the end
// of its round.
TEST_F(StandinFlashTest, EachBuildAnswersTheVersionOfItsOwnResourceAndUnloadsWhenReleased) {
  const struct {
    const char* path;
    long version;
    long flashVersion;
  } builds[] = {
      {OwnMachineModules().standinFlash, VORN_STANDIN_PACKED_VERSION, VORN_STANDIN_FLASH_VERSION},
      {OwnMachineModules().standinFlash6, VORN_STANDIN6_PACKED_VERSION,
       VORN_STANDIN6_FLASH_VERSION}};
  for (const auto& build : builds) {
    StandinFlash standin(build.path);
    // On a failed load the provider's error message is shown with the failure.
    ASSERT_TRUE(standin.provider().IsReady()) << standin.provider().LoadError().message();
    EXPECT_EQ(standin.provider().GetModuleVersion(), static_cast<std::uint32_t>(build.version));
    ASSERT_NE(standin.flash(), nullptr) << build.path;
    long version = 0;
    EXPECT_EQ(standin.flash()->FlashVersion(&version), S_OK);
    EXPECT_EQ(version, build.flashVersion) << build.path;
    version = 0;
    // Checks that FlashVersion sits at the slot a caller counting by position expects, not only
    // that the named method answers.
    EXPECT_EQ(CallSlot(standin.flash(), win32::kShockwaveFlashVersionSlot, &version), S_OK);
    EXPECT_EQ(version, build.flashVersion) << "FlashVersion by its slot, " << build.path;

    // S_FALSE while the object is alive; S_OK once ReleaseObject has given back the last
    // references.
    EXPECT_EQ(standin.CanUnloadNow(), S_FALSE) << build.path;
    standin.ReleaseObject();
    EXPECT_EQ(standin.CanUnloadNow(), S_OK) << build.path;
  }
}

TEST_F(StandinFlashTest, OffersTheInterfacesAPlayerControlAsksFor) {
  StandinFlash standin(OwnMachineModules().standinFlash);
  ASSERT_NE(standin.ole(), nullptr);
  // Each interface here must be offered; any one missing is reported by the first field of its id.
  const IID offered[] = {IID_IUnknown,
                         IID_IDispatch,
                         win32::kShockwaveFlashId,
                         IID_IOleObject,
                         IID_IOleInPlaceObject,
                         IID_IOleInPlaceActiveObject,
                         IID_IOleControl,
                         IID_IConnectionPointContainer};
  for (const IID& id : offered) {
    IUnknown* object = standin.Query<IUnknown>(id);
    EXPECT_NE(object, nullptr) << "interface " << id.Data1;
    if (object) object->Release();
  }
  // An interface the control must not offer.
  EXPECT_EQ(standin.Query<IUnknown>(IID_IPersistStorage), nullptr);

  CLSID classId{};
  EXPECT_EQ(standin.ole()->GetUserClassID(&classId), S_OK);
  EXPECT_EQ(classId, win32::kShockwaveFlashClassId);
}

TEST_F(StandinFlashTest, PropertiesKeepWhatTheyAreGiven) {
  StandinFlash standin(OwnMachineModules().standinFlash);
  IShockwaveFlash* flash = standin.flash();
  ASSERT_NE(flash, nullptr);

  using TextGetter = HRESULT (STDMETHODCALLTYPE IShockwaveFlash::*)(BSTR*);
  using TextSetter = HRESULT (STDMETHODCALLTYPE IShockwaveFlash::*)(BSTR);
  const struct {
    const char* name;
    TextGetter get;
    TextSetter put;
  } texts[] = {
      {"WMode", &IShockwaveFlash::get_WMode, &IShockwaveFlash::put_WMode},
      {"Base", &IShockwaveFlash::get_Base, &IShockwaveFlash::put_Base},
      {"FlashVars", &IShockwaveFlash::get_FlashVars, &IShockwaveFlash::put_FlashVars},
      {"AllowScriptAccess", &IShockwaveFlash::get_AllowScriptAccess,
       &IShockwaveFlash::put_AllowScriptAccess},
      {"AllowFullScreen", &IShockwaveFlash::get_AllowFullScreen,
       &IShockwaveFlash::put_AllowFullScreen},
  };
  for (const auto& property : texts) {
    // A value naming its property, e.g. "value of Base", so a getter that read another property's
    // value would fail.
    const std::wstring value =
        L"value of " + std::wstring(property.name, property.name + strlen(property.name));
    EXPECT_EQ((flash->*property.put)(Bstr(value.c_str())), S_OK) << property.name;
    Bstr read;
    EXPECT_EQ((flash->*property.get)(read.out()), S_OK) << property.name;
    EXPECT_EQ(read.text(), value) << property.name;
  }

  // The last slot, by position: its getter is the one before it.
  EXPECT_EQ(CallSlot(flash, win32::kShockwaveFlashSlotCount - 1, static_cast<BSTR>(Bstr(L"true"))),
            S_OK);
  // The setter was called through its slot; reading through the named getter shows which property
  // the slot wrote.
  Bstr fullScreen;
  EXPECT_EQ(flash->get_AllowFullScreen(fullScreen.out()), S_OK);
  EXPECT_EQ(fullScreen.text(), L"true");

  long color = 0;
  // Any distinct value; read back unchanged.
  EXPECT_EQ(flash->put_BackgroundColor(0x123456), S_OK);
  EXPECT_EQ(flash->get_BackgroundColor(&color), S_OK);
  EXPECT_EQ(color, 0x123456);
  // Starts at -1 so that a getter that writes nothing fails the check.
  int quality = -1;
  EXPECT_EQ(flash->put_Quality(3), S_OK);
  EXPECT_EQ(flash->get_Quality(&quality), S_OK);
  EXPECT_EQ(quality, 3);
  // Starts opposite to the value written, for the same reason.
  VARIANT_BOOL loop = VARIANT_TRUE;
  EXPECT_EQ(flash->put_Loop(VARIANT_FALSE), S_OK);
  EXPECT_EQ(flash->get_Loop(&loop), S_OK);
  EXPECT_EQ(loop, VARIANT_FALSE);

  // Stop and Play (which sounds its tones, on a device or not) change the playing state.
  VARIANT_BOOL playing = VARIANT_TRUE;
  // Stop comes first so that Play is seen to change the state back.
  EXPECT_EQ(flash->Stop(), S_OK);
  EXPECT_EQ(flash->IsPlaying(&playing), S_OK);
  EXPECT_EQ(playing, VARIANT_FALSE);
  EXPECT_EQ(flash->Play(), S_OK);
  EXPECT_EQ(flash->IsPlaying(&playing), S_OK);
  EXPECT_EQ(playing, VARIANT_TRUE);

  Bstr variable;
  EXPECT_EQ(flash->SetVariable(Bstr(L"score"), Bstr(L"12")), S_OK);
  EXPECT_EQ(flash->GetVariable(Bstr(L"score"), variable.out()), S_OK);
  EXPECT_EQ(variable.text(), L"12");
  // An unknown variable is answered with S_OK and empty text, not with a failure.
  EXPECT_EQ(flash->GetVariable(Bstr(L"unknown"), variable.out()), S_OK);
  EXPECT_EQ(variable.text(), L"");
}

// Returns the connection's cookie, 0 when advising failed, which the tests assert against.
DWORD Advise(const StandinFlash& standin, IUnknown* sink, IConnectionPoint** point) {
  return test::Advise(standin.ole(), sink, point);
}

// Lines after "label later" run only when that label is called; "variable level 3" ends in "\r\n"
// and must still give "3"; "callback answer" answers CallFunction for the invoke name "answer".
const std::string kMovieLines =
    "frames 5\n"
    "variable level 3\r\n"  // a line may end in \r\n
    "fscommand quit now please\n"
    "flashcall <invoke name=\"saved\" returntype=\"xml\"><arguments/></invoke>\n"
    "callback answer <string>42</string>\n"
    "label later\n"
    "fscommand later go\n";

TEST_F(StandinFlashTest, AMovieFileFiresItsEventsThroughTheConnectionPoint) {
  StandinFlash standin(OwnMachineModules().standinFlash);
  IShockwaveFlash* flash = standin.flash();
  ASSERT_NE(flash, nullptr);
  test::RecordingEventSink sink;
  // With the flash set, the sink answers the movie's FlashCall, and the movie keeps the answer in
  // its return-value variable.
  sink.answerFlashCallsOf = flash;
  IConnectionPoint* point = nullptr;
  const DWORD cookie = Advise(standin, &sink, &point);
  ASSERT_NE(cookie, 0u);

  // 1024 bytes read 512 at a time: two steps of progress.
  const std::string path = WriteMovie(kMovieLines, 1024);
  // The file is read within the call: all events have arrived when it returns. An fscommand's name
  // and arguments reach the sink split at the first space, "quit|now please".
  EXPECT_EQ(flash->put_Movie(Wide(path)), S_OK);
  EXPECT_EQ(
      sink.events,
      (std::vector<std::wstring>{
          L"ready 0", L"progress 50", L"progress 100", L"ready 4", L"fscommand quit|now please",
          L"flashcall <invoke name=\"saved\" returntype=\"xml\"><arguments/></invoke>"}));
  long value = 0;
  EXPECT_EQ(flash->get_ReadyState(&value), S_OK);
  EXPECT_EQ(value, win32::kReadyStateComplete);
  EXPECT_EQ(flash->get_TotalFrames(&value), S_OK);
  EXPECT_EQ(value, 5);
  Bstr text;
  EXPECT_EQ(flash->get_Movie(text.out()), S_OK);
  EXPECT_EQ(text.text(), Wide(path).text());
  EXPECT_EQ(flash->GetVariable(Bstr(L"level"), text.out()), S_OK);
  EXPECT_EQ(text.text(), L"3");
  EXPECT_EQ(flash->GetVariable(Bstr(L"" VORN_STANDIN_RETURN_VALUE_VARIABLE), text.out()), S_OK);
  EXPECT_EQ(text.text(), sink.flashCallAnswer) << "what the sink answered the FlashCall with";
  // The plain loader's flush leaves data data: the control does not call it.
  EXPECT_EQ(flash->GetVariable(Bstr(L"" VORN_STANDIN_GENERATED_CODE_VARIABLE), text.out()), S_OK);
  EXPECT_EQ(text.text(), L"not executable");

  // A label's lines run when it is called; an unknown label runs nothing.
  sink.events.clear();
  // The first call runs the label's one fscommand; the second, of an unknown label, adds nothing.
  EXPECT_EQ(flash->TCallLabel(Bstr(L"/"), Bstr(L"later")), S_OK);
  EXPECT_EQ(flash->TCallLabel(Bstr(L"/"), Bstr(L"nowhere")), S_OK);
  EXPECT_EQ(sink.events, std::vector<std::wstring>{L"fscommand later|go"});

  // CallFunction is answered by the movie's callback of the invoke name.
  EXPECT_EQ(flash->CallFunction(Bstr(L"<invoke name=\"answer\" returntype=\"xml\"></invoke>"),
                                text.out()),
            S_OK);
  EXPECT_EQ(text.text(), L"<string>42</string>");
  // With no callback of that name the call fails.
  EXPECT_EQ(flash->CallFunction(Bstr(L"<invoke name=\"missing\"></invoke>"), text.out()), E_FAIL);

  // Unadvised, the sink hears nothing more and is let go.
  EXPECT_EQ(point->Unadvise(cookie), S_OK);
  // The cookie is spent after the first Unadvise, so a second one finds no connection.
  EXPECT_EQ(point->Unadvise(cookie), CONNECT_E_NOCONNECTION);
  sink.events.clear();
  EXPECT_EQ(flash->put_Movie(Wide(path)), S_OK);
  EXPECT_TRUE(sink.events.empty());
  point->Release();
  // Zero shows that the connection point gave back every reference it took to the sink.
  EXPECT_EQ(sink.references, 0u);
}

TEST_F(StandinFlashTest, WhatIsNoMovieLeavesTheControlLoading) {
  StandinFlash standin(OwnMachineModules().standinFlash);
  IShockwaveFlash* flash = standin.flash();
  ASSERT_NE(flash, nullptr);
  test::RecordingEventSink sink;
  IConnectionPoint* point = nullptr;
  ASSERT_NE(Advise(standin, &sink, &point), 0u);

  char folder[MAX_PATH];
  GetTempPathA(MAX_PATH, folder);
  std::string notAMovie = WriteMovie("fscommand never\n");
  // The file is made through WriteMovie first so that its path is recorded and deleted, then
  // overwritten with other first bytes than the magic line.
  std::ofstream(notAMovie, std::ios::binary) << "FWS\x0A fscommand never\n";
  const struct {
    std::string path;
    std::vector<std::wstring> events;
  } cases[] = {
      {notAMovie, {L"ready 0", L"progress 100"}},  // read whole, then found to be no movie
      {std::string(folder) + "vorn-no-such.movie", {L"ready 0"}},
      {"", {L"ready 0"}},
  };
  // Each case is answered with S_OK and leaves the control loading; only the events tell the cases
  // apart.
  for (const auto& [path, events] : cases) {
    sink.events.clear();
    EXPECT_EQ(flash->put_Movie(Wide(path)), S_OK) << path;
    EXPECT_EQ(sink.events, events) << path;
    long state = -1;
    EXPECT_EQ(flash->get_ReadyState(&state), S_OK);
    EXPECT_EQ(state, win32::kReadyStateLoading) << path;
  }
  point->Release();
}

TEST_F(StandinFlashTest, AMovieUrlIsReadThroughAUrlMoniker) {
  StandinFlash standin(OwnMachineModules().standinFlash);
  IShockwaveFlash* flash = standin.flash();
  ASSERT_NE(flash, nullptr);
  test::RecordingEventSink sink;
  IConnectionPoint* point = nullptr;
  ASSERT_NE(Advise(standin, &sink, &point), 0u);

  std::string url = "file:///" + WriteMovie(kMovieLines);
  // A file URL takes forward slashes, so the temp path's backslashes are turned.
  for (char& c : url) c = c == '\\' ? '/' : c;
  EXPECT_EQ(flash->LoadMovie(0, Wide(url)), S_OK);
  // The bind may go on after the call, through the thread's messages; bounded, not timed.
  long state = 0;
  // At most 100 rounds of up to 100 ms each, so a bind that never completes ends the wait instead
  // of hanging the test.
  for (int round = 0;
       round < 100 && flash->get_ReadyState(&state) == S_OK && state != win32::kReadyStateComplete;
       ++round) {
    // With no handles given, this waits only for a message to arrive, or for the 100 ms.
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 100, QS_ALLINPUT);
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&message);
  }
  EXPECT_EQ(state, win32::kReadyStateComplete);
  ASSERT_GE(sink.events.size(), 4u);
  EXPECT_EQ(sink.events.front(), L"ready 0");
  // Only the first event and the last four are compared, because the number of progress events
  // between them depends on how the moniker delivers the bytes.
  const std::vector<std::wstring> end(sink.events.end() - 4, sink.events.end());
  EXPECT_EQ(end,
            (std::vector<std::wstring>{
                L"progress 100", L"ready 4", L"fscommand quit|now please",
                L"flashcall <invoke name=\"saved\" returntype=\"xml\"><arguments/></invoke>"}));
  point->Release();
}

TEST_F(StandinFlashTest, InPlaceActivationMakesItsWindowOfAClassOfItsOwnInstance) {
  StandinFlash standin(OwnMachineModules().standinFlash);
  ASSERT_NE(standin.ole(), nullptr);
  const HWND parent = CreateWindowExA(0, "STATIC", "host", WS_OVERLAPPEDWINDOW, 0, 0, 300, 200,
                                      nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
  ASSERT_NE(parent, nullptr) << "no window can be made without a display: tools/test-windows.sh "
                                "runs the tests on one";
  test::RecordingSite site(parent);
  EXPECT_EQ(standin.ole()->SetClientSite(&site), S_OK);

  // 100 by 50 at (10, 20) in the parent, the size checked below.
  const RECT bounds{10, 20, 110, 70};
  EXPECT_EQ(standin.ole()->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr, &site, 0, parent, &bounds),
            S_OK);
  IOleInPlaceObject* inPlace = standin.Query<IOleInPlaceObject>(IID_IOleInPlaceObject);
  ASSERT_NE(inPlace, nullptr);
  HWND window = nullptr;
  EXPECT_EQ(inPlace->GetWindow(&window), S_OK);
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(GetParent(window), parent);
  char className[64] = {};
  GetClassNameA(window, className, sizeof className);
  EXPECT_STREQ(className, VORN_STANDIN_WINDOW_CLASS);
  EXPECT_EQ(reinterpret_cast<HINSTANCE>(GetClassLongPtrA(window, GCLP_HMODULE)),
            standin.instance());
  RECT placed{};
  GetWindowRect(window, &placed);
  // Converts the screen rectangle to the parent's client coordinates; only width and height are
  // compared.
  MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&placed), 2);
  EXPECT_EQ(placed.right - placed.left, 100);
  EXPECT_EQ(placed.bottom - placed.top, 50);
  EXPECT_EQ(site.calls, (std::vector<std::string>{"activate", "show"}));
  // Its cursor and menu, from its own resources (Wine's own loading reads a module mapped from
  // memory too).
  EXPECT_NE(GetClassLongPtrA(window, GCLP_HCURSOR), 0);
  const auto menu =
      reinterpret_cast<HMENU>(SendMessageA(window, VORN_STANDIN_GET_MENU_MESSAGE, 0, 0));
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(GetMenuItemID(GetSubMenu(menu, 0), 0), VORN_STANDIN_MENU_ITEM_ID);

  // Where a Flash control opens its menu, the stand-in counts the request.
  SendMessageA(window, WM_RBUTTONUP, 0, MAKELPARAM(5, 5));
  // The right button's release and the Apps key are the two requests counted; the Space key is
  // sent to show that other keys are not counted.
  SendMessageA(window, WM_KEYDOWN, VK_APPS, 0);
  SendMessageA(window, WM_KEYDOWN, VK_SPACE, 0);
  EXPECT_EQ(SendMessageA(window, VORN_STANDIN_GET_MENU_REQUESTS_MESSAGE, 0, 0), 2);

  // Closed, the object destroys its window and tells the site.
  EXPECT_EQ(standin.ole()->Close(OLECLOSE_NOSAVE), S_OK);
  EXPECT_FALSE(IsWindow(window));
  // After Close the object has no window to report.
  EXPECT_EQ(inPlace->GetWindow(&window), E_FAIL);
  EXPECT_EQ(site.calls, (std::vector<std::string>{"activate", "show", "deactivate"}));
  inPlace->Release();
  EXPECT_EQ(standin.ole()->SetClientSite(nullptr), S_OK);
  // Zero shows that the object gave back every reference it took to the site.
  EXPECT_EQ(site.references, 0u);
  DestroyWindow(parent);
}

}  // namespace
}  // namespace flashhost
