// The URL moniker the Flash module gets, over urlmon's own: it forwards what it does not do
// itself, binds fake paths through the content manager with the player's callback, and passes
// other URLs to urlmon; and the file opens of fake paths.
#include "flashhost/win32/tmymoniker.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "../content_fakes.h"
#include "flashhost/win32/file_hook.h"
#include "flashhost/win32/win32_text.h"
#include "recording_bind_status_callback.h"

namespace {

using flashhost::win32::CreateURLMonikerHook;
using testing::ElementsAre;

// The folder part of every fake path: a file URL on drive Z under FromMemory and the memory-path
// marker. The tests add a control segment and a file name, as in kFakeFolder + L"1/" + kMovie for
// the pending movie.
const std::wstring kFakeFolder =
    L"file:///Z:/FromMemory/" +
    flashhost::win32::Utf8ToWide(std::string(flashhost::kMemoryPathMarker)) + L"/";
// The movie's file name, widened from the UTF-8 constant so that it can be joined to kFakeFolder.
const std::wstring kMovie =
    flashhost::win32::Utf8ToWide(std::string(flashhost::kMemoryMovieFileName));

// urlmon's functions, counting their calls: the moniker must use those it is given (the ones
// component start-up found), never its own import of them.
int urlMonikersMade = 0;
// Globals, because the counted functions go into UrlmonFunctions as plain function pointers and
// can carry no state of their own. Each test that checks a count resets it just before its bind.
int callbacksRegistered = 0;
// Counts the call, then hands it to the real urlmon function, so the moniker sees urlmon's own
// results.
HRESULT WINAPI CountedCreateURLMoniker(IMoniker* context, LPCWSTR url, IMoniker** moniker) {
  ++urlMonikersMade;
  return CreateURLMoniker(context, url, moniker);
}
// Counts the call and forwards it unchanged. The fake-path test expects two calls, one putting the
// hook's callback in and one putting the player's back.
HRESULT WINAPI CountedRegisterBindStatusCallback(IBindCtx* context, IBindStatusCallback* callback,
                                                 IBindStatusCallback** previous, DWORD reserved) {
  ++callbacksRegistered;
  return RegisterBindStatusCallback(context, callback, previous, reserved);
}
// Passed to CreateURLMonikerHook in Moniker(), so every moniker made by these tests reports its
// urlmon calls here.
const flashhost::win32::UrlmonFunctions kCountedUrlmon{&CountedCreateURLMoniker,
                                                       &CountedRegisterBindStatusCallback};

class TMyMonikerTest : public testing::Test {
 protected:
  void SetUp() override {
    // COM must be initialised before CreateBindCtx or urlmon is used. SUCCEEDED also accepts
    // S_FALSE, which is returned when COM is already initialised on the thread.
    ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
    ASSERT_EQ(CreateBindCtx(0, &m_bindContext), S_OK);

    wchar_t temporary[MAX_PATH];
    ASSERT_NE(GetTempPathW(MAX_PATH, temporary), 0u);
    // The counter, together with the process id, gives each test its own folder. That matters
    // because CreateDirectoryW and CREATE_NEW both fail on a leftover of the same name.
    static int folders = 0;
    m_folder = std::wstring(temporary) + L"vorn-moniker-" + std::to_wstring(GetCurrentProcessId()) +
               L"-" + std::to_wstring(++folders);
    ASSERT_TRUE(CreateDirectoryW(m_folder.c_str(), nullptr));
    ASSERT_TRUE(CreateDirectoryW((m_folder + L"\\sub").c_str(), nullptr));
    HANDLE file = CreateFileW((m_folder + L"\\sub\\a.txt").c_str(), GENERIC_WRITE, 0, nullptr,
                              CREATE_NEW, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    // The length leaves out the terminating zero, so the file holds the 15 characters of "bytes of
    // a file".
    WriteFile(file, kFileBytes, sizeof kFileBytes - 1, &written, nullptr);
    CloseHandle(file);
  }
  // The file goes first and the folders from the inside out, because RemoveDirectoryW removes only
  // empty folders. The bind context is released before the reference check, so any reference it
  // holds on m_callback is already returned.
  void TearDown() override {
    DeleteFileW((m_folder + L"\\sub\\a.txt").c_str());
    RemoveDirectoryW((m_folder + L"\\sub").c_str());
    RemoveDirectoryW(m_folder.c_str());
    m_bindContext->Release();
    EXPECT_EQ(m_callback.references, 0u) << "every reference to the player's callback returned";
    CoUninitialize();
  }

  // A moniker as the Flash module gets it; nullptr when the hook failed.
  IMoniker* Moniker(const std::wstring& url) {
    // Uses EXPECT rather than ASSERT, because an ASSERT cannot return from a function that gives
    // back a value. On failure the caller gets nullptr.
    IMoniker* moniker = nullptr;
    EXPECT_EQ(CreateURLMonikerHook(m_manager, kCountedUrlmon, nullptr, url.c_str(), &moniker),
              S_OK);
    return moniker;
  }
  // Binds `url` to a stream as the player does. Answered from memory, or by urlmon later, the
  // bytes come only to the callback; urlmon may also bind at once and give the stream too.
  HRESULT BindToStorage(const std::wstring& url) {
    IMoniker* moniker = Moniker(url);
    // Starts with a non-null value, so the check below proves the moniker really wrote nullptr on
    // a result other than S_OK and did not just leave the slot alone.
    IStream* object = reinterpret_cast<IStream*>(1);
    const HRESULT result = moniker->BindToStorage(m_bindContext, nullptr, IID_IStream,
                                                  reinterpret_cast<void**>(&object));
    if (result == S_OK) {
      EXPECT_NE(object, nullptr);
      if (object) object->Release();
    } else {
      EXPECT_EQ(object, nullptr);
    }
    // A count of zero shows the bind kept no reference to the moniker once it finished.
    EXPECT_EQ(moniker->Release(), 0u);
    return result;
  }
  // The callback the bind context holds now, which the next bind would use; nullptr for none.
  IBindStatusCallback* RegisteredCallback() {
    // Registering the probe hands back whatever was registered before it, together with a
    // reference that is released at once. The pointer that is returned is only compared, never
    // called.
    test::RecordingBindStatusCallback probe;
    IBindStatusCallback* registered = nullptr;
    EXPECT_EQ(RegisterBindStatusCallback(m_bindContext, &probe, &registered, 0), S_OK);
    RevokeBindStatusCallback(m_bindContext, &probe);
    if (registered) registered->Release();
    return registered;
  }
  // urlmon delivers an asynchronous bind through the thread's messages: they are pumped until
  // the callback hears its stop, or for at most a minute so that a lost stop fails the test
  // rather than hanging it.
  void PumpUntilStopped() {
    // The deadline is 60000 ms, one minute, measured with GetTickCount64 so that the 32-bit tick
    // wrap cannot cut the wait short.
    const ULONGLONG giveUp = GetTickCount64() + 60000;
    while (!m_callback.stopped && GetTickCount64() < giveUp) {
      // Wakes on any input, or after 50 ms at most, so both the stop flag and the deadline are
      // checked again often.
      MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
      MSG message;
      while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
    }
    ASSERT_TRUE(m_callback.stopped) << "the bind never stopped";
  }
  std::wstring FileUrl(const std::wstring& path) {
    std::wstring url = L"file:///" + path;
    for (wchar_t& c : url) c = c == L'\\' ? L'/' : c;
    return url;
  }

  static constexpr char kFileBytes[] = "bytes of a file";
  // Fake paths are resolved through this manager. The tests make m_control reachable by creating a
  // movie stream for it, and UnregisterControl later removes it.
  flashhost::TContentManager m_manager{&flashhost::win32::CurrentDirectory};
  test::FakeControl m_control;
  IBindCtx* m_bindContext = nullptr;
  test::RecordingBindStatusCallback m_callback;
  std::wstring m_folder;
};

// Compares against urlmon's own moniker for the same URL. The display name and the IsEqual answer
// must match, which shows these calls are forwarded.
TEST_F(TMyMonikerTest, ForwardsToUrlmonsMoniker) {
  const std::wstring url = L"http://example.com/movies/a.swf";
  IMoniker* ours = Moniker(url);
  IMoniker* urlmons = nullptr;
  ASSERT_EQ(CreateURLMoniker(nullptr, url.c_str(), &urlmons), S_OK);
  LPOLESTR ourName = nullptr;
  LPOLESTR urlmonsName = nullptr;
  ASSERT_EQ(ours->GetDisplayName(m_bindContext, nullptr, &ourName), S_OK);
  ASSERT_EQ(urlmons->GetDisplayName(m_bindContext, nullptr, &urlmonsName), S_OK);
  EXPECT_STREQ(ourName, urlmonsName);
  // Compared with urlmon's answer for itself, so the test does not fix the exact success code.
  EXPECT_EQ(ours->IsEqual(urlmons), urlmons->IsEqual(urlmons));
  CoTaskMemFree(ourName);
  CoTaskMemFree(urlmonsName);

  IBinding* binding = nullptr;
  IBindStatusCallback* callback = nullptr;
  ASSERT_EQ(ours->QueryInterface(IID_IBinding, reinterpret_cast<void**>(&binding)), S_OK);
  ASSERT_EQ(ours->QueryInterface(IID_IBindStatusCallback, reinterpret_cast<void**>(&callback)),
            S_OK);
  // No bind is running, so both interfaces answer E_FAIL even though QueryInterface succeeded for
  // them.
  EXPECT_EQ(binding->Abort(), E_FAIL);
  EXPECT_EQ(callback->OnStartBinding(0, nullptr), E_FAIL);
  binding->Release();
  callback->Release();
  urlmons->Release();
  EXPECT_EQ(ours->Release(), 0u);
}

TEST_F(TMyMonikerTest, BindsAFakePathToItsPendingMovie) {
  // The player's callback is registered without taking back the previous one. The hook has to swap
  // it out for the bind and then restore it.
  ASSERT_EQ(RegisterBindStatusCallback(m_bindContext, &m_callback, nullptr, 0), S_OK);
  // "FWS" is written before the bind, so the first bytes are already waiting when the bind starts.
  auto movie = m_manager.CreateMovieStream(m_control, false, 0);
  test::WriteText(*movie, "FWS");

  urlMonikersMade = callbacksRegistered = 0;
  // A fake path is answered from memory, which reports an asynchronous bind even though the first
  // data has already arrived.
  EXPECT_EQ(BindToStorage(kFakeFolder + L"1/" + kMovie), MK_S_ASYNCHRONOUS);
  EXPECT_EQ(urlMonikersMade, 1) << "the inner moniker, through the functions given";
  EXPECT_EQ(callbacksRegistered, 2) << "ours in, the player's back, through the functions given";
  // In the data events, 3 is the length of "FWS", and the 4 in the later event is the length of
  // "body".
  EXPECT_THAT(m_callback.events, ElementsAre("start", "data 5 3 FWS"));
  EXPECT_EQ(RegisteredCallback(), &m_callback) << "the player's callback is back in its place";
  test::WriteText(*movie, "body");
  // Dropping the movie stream ends the movie, which brings the final "stop 0" to the callback.
  movie.reset();
  EXPECT_THAT(m_callback.events, ElementsAre("start", "data 5 3 FWS", "data 5 4 body", "stop 0"));
  // Revoked here so the bind context lets go of m_callback before TearDown counts its references.
  RevokeBindStatusCallback(m_bindContext, &m_callback);
}

// With no callback registered, the hook must not leave its own callback behind after the swap.
TEST_F(TMyMonikerTest, BindContextWithoutCallbackIsLeftWithout) {
  auto movie = m_manager.CreateMovieStream(m_control, false, 0);
  EXPECT_EQ(BindToStorage(kFakeFolder + L"1/" + kMovie), MK_S_ASYNCHRONOUS);
  EXPECT_EQ(RegisteredCallback(), nullptr);
}

TEST_F(TMyMonikerTest, BindsOtherUrlsThroughUrlmon) {
  ASSERT_EQ(RegisterBindStatusCallback(m_bindContext, &m_callback, nullptr, 0), S_OK);
  // Cleared for the binds that urlmon carries out, here and in the base-folder test.
  m_callback.fromProvider = false;
  urlMonikersMade = 0;
  EXPECT_THAT(BindToStorage(FileUrl(m_folder + L"\\sub\\a.txt")),
              testing::AnyOf(S_OK, MK_S_ASYNCHRONOUS));
  // Two monikers are made: the inner one wrapped by the hook, and the one urlmon uses for the
  // actual bind.
  EXPECT_EQ(urlMonikersMade, 2) << "the inner moniker and the one that binds";
  // The bytes may arrive after BindToStorage returns, so messages are pumped before the data is
  // checked.
  PumpUntilStopped();
  EXPECT_EQ(m_callback.received, kFileBytes);
  EXPECT_EQ(m_callback.events.front(), "start");
  EXPECT_EQ(m_callback.events.back(), "stop 0");
  RevokeBindStatusCallback(m_bindContext, &m_callback);
}

TEST_F(TMyMonikerTest, ResourceFromTheControlsBaseFolderThroughUrlmon) {
  ASSERT_EQ(RegisterBindStatusCallback(m_bindContext, &m_callback, nullptr, 0), S_OK);
  m_callback.fromProvider = false;
  // The base folder is set before the movie stream is created, and a fake path under control 1
  // then resolves against it.
  m_control.base = flashhost::win32::WideToUtf8(m_folder);
  auto movie = m_manager.CreateMovieStream(m_control, false, 0);
  EXPECT_THAT(BindToStorage(kFakeFolder + L"1/sub/a.txt"), testing::AnyOf(S_OK, MK_S_ASYNCHRONOUS));
  PumpUntilStopped();
  // The control is told the relative path sub/a.txt. The bytes still come from urlmon reading the
  // real file.
  EXPECT_THAT(m_control.calls, testing::Contains("OnLoadExternalResourceEx sub/a.txt"));
  EXPECT_EQ(m_callback.received, kFileBytes);
  RevokeBindStatusCallback(m_bindContext, &m_callback);
}

TEST_F(TMyMonikerTest, FileOpensOfFakePaths) {
  m_control.base = flashhost::win32::WideToUtf8(m_folder);
  auto movie = m_manager.CreateMovieStream(m_control, false, 0);
  // The fake path mixes backslashes with a forward slash before a.txt, so the hook has to accept
  // both separators.
  const std::string fake =
      "Z:\\FromMemory\\" + std::string(flashhost::kMemoryPathMarker) + "\\1\\sub/a.txt";
  HANDLE file = flashhost::win32::CreateFileHook(
      m_manager, fake.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  char bytes[64];
  DWORD read = 0;
  // The 64-byte buffer is larger than the 15-byte file, so read holds the whole length of the
  // file.
  ReadFile(file, bytes, sizeof bytes, &read, nullptr);
  CloseHandle(file);
  EXPECT_EQ(std::string(bytes, read), kFileBytes);

  // Once the control is unregistered, the same fake path no longer resolves and the open fails.
  m_manager.UnregisterControl(&m_control);
  EXPECT_EQ(flashhost::win32::CreateFileHook(m_manager, fake.c_str(), GENERIC_READ, FILE_SHARE_READ,
                                             nullptr, OPEN_EXISTING, 0, nullptr),
            INVALID_HANDLE_VALUE);
}

}  // namespace
