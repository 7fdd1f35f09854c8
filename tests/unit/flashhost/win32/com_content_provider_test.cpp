// The content provider and its stream as COM objects: a real IBindStatusCallback hears the
// provider's notifications with their format descriptor and storage medium, in the orders the
// provider promises; the stream is a write-only stream object.
#include "flashhost/win32/com_content_provider.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "flashhost/win32/com_guid.h"
#include "recording_bind_status_callback.h"

namespace {

using flashhost::win32::IContentProvider;
using flashhost::win32::TContentProvider;
using testing::ElementsAre;
using testing::ElementsAreArray;

// The provider's interface id, converted from flashhost's own id form to a Windows IID.
const IID kContentProviderIid = flashhost::win32::ToGuid(flashhost::kContentProviderId);

// Each test gets a provider and its stream from a single Create call. TearDown releases the stream
// first, then requires the provider's own release to bring its count to zero.
class ComContentProviderTest : public testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(TContentProvider::Create(&m_provider, &m_stream), S_OK); }
  void TearDown() override {
    if (m_stream) m_stream->Release();
    if (m_provider) {
      EXPECT_EQ(m_provider->Release(), 0u);
    }
    // The callback counts its references, so zero here means the provider released every reference
    // it took.
    EXPECT_EQ(m_callback.references, 0u) << "the provider holds no callback once gone";
  }

  void Write(const std::string& bytes) {
    // Preset to 99 so a Write that leaves the count unset fails the check.
    ULONG written = 99;
    ASSERT_EQ(m_stream->Write(bytes.data(), static_cast<ULONG>(bytes.size()), &written), S_OK);
    EXPECT_EQ(written, bytes.size());
  }
  void ReleaseStream() {
    // Dropping the stream's last reference ends the data, which the callback hears as "stop 0".
    EXPECT_EQ(m_stream->Release(), 0u);
    m_stream = nullptr;
  }

  IContentProvider* m_provider = nullptr;
  IStream* m_stream = nullptr;
  test::RecordingBindStatusCallback m_callback;
};

// Events read "data 5 <count> <bytes>". Writes made before a callback attaches are kept and arrive
// as one block when it attaches, so "abc", "de" and "f" become "data 5 6 abcdef". Writes after
// attach arrive one block each. A release before attach is heard only on attach, and with nothing
// written no event comes at all.
TEST(ComContentProviderOrderTest, CallbackHears) {
  struct Case {
    // "write <bytes>", "attach", "release" (the stream)
    std::vector<std::string> steps;
    std::vector<std::string> events;
  };
  const Case cases[] = {
      {{"write abc", "write de", "write f", "attach", "release"},
       {"start", "data 5 6 abcdef", "stop 0"}},
      {{"attach", "write abc", "write de", "release"},
       {"start", "data 5 3 abc", "data 5 2 de", "stop 0"}},
      {{"write abc", "release", "attach"}, {"start", "data 5 3 abc", "stop 0"}},
      {{"attach", "release"}, {}},
      {{"release", "attach"}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.steps));
    test::RecordingBindStatusCallback callback;
    IContentProvider* provider = nullptr;
    IStream* stream = nullptr;
    ASSERT_EQ(TContentProvider::Create(&provider, &stream), S_OK);
    for (const std::string& step : c.steps) {
      if (step.starts_with("write ")) {
        const std::string bytes = step.substr(6);
        ULONG written = 99;
        EXPECT_EQ(stream->Write(bytes.data(), static_cast<ULONG>(bytes.size()), &written), S_OK);
        EXPECT_EQ(written, bytes.size());
      } else if (step == "attach") {
        EXPECT_EQ(provider->SetCallback(&callback), S_OK);
      } else if (step == "release") {
        EXPECT_EQ(stream->Release(), 0u);
        stream = nullptr;
      }
    }
    EXPECT_THAT(callback.events, ElementsAreArray(c.events));
    // A "release" step may already have dropped the stream.
    if (stream) stream->Release();
    EXPECT_EQ(provider->Release(), 0u);
    EXPECT_EQ(callback.references, 0u) << "the provider holds no callback once gone";
  }
}

TEST_F(ComContentProviderTest, ProviderInterface) {
  IUnknown* unknown = nullptr;
  IContentProvider* provider = nullptr;
  ASSERT_EQ(m_provider->QueryInterface(kContentProviderIid, reinterpret_cast<void**>(&provider)),
            S_OK);
  ASSERT_EQ(m_provider->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&unknown)), S_OK);
  EXPECT_EQ(static_cast<IUnknown*>(provider), unknown);
  provider->Release();
  unknown->Release();
  // Preset to a non-null value so the test sees the failed QueryInterface clear it.
  IStream* stream = reinterpret_cast<IStream*>(1);
  EXPECT_EQ(m_provider->QueryInterface(IID_IStream, reinterpret_cast<void**>(&stream)),
            E_NOINTERFACE);
  EXPECT_EQ(stream, nullptr);

  // IsEmpty gives 1 until the first write and 0 afterwards.
  EXPECT_EQ(m_provider->IsEmpty(), 1);
  ULONG written = 99;
  EXPECT_EQ(m_provider->Write("ab", 2, &written), S_OK);
  EXPECT_EQ(written, 2u);
  EXPECT_EQ(m_provider->IsEmpty(), 0);

  m_provider->SetCallback(&m_callback);
  // With the callback refusing data, Write still succeeds but reports 0 bytes taken.
  m_callback.dataResult = E_ABORT;
  EXPECT_EQ(m_provider->Write("cd", 2, &written), S_OK) << "a refused block is no error";
  EXPECT_EQ(written, 0u);
  // The callback is detached before Finish, so no stop event reaches it.
  m_provider->SetCallback(nullptr);
  EXPECT_EQ(m_provider->Finish(), S_OK);
  // "ab", written before attach, arrives as one block at attach; "cd" is heard even though the
  // callback refused it.
  EXPECT_THAT(m_callback.events, ElementsAre("start", "data 5 2 ab", "data 5 2 cd"));
}

TEST_F(ComContentProviderTest, StreamOnlyWrites) {
  IUnknown* unknown = nullptr;
  ASSERT_EQ(m_stream->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&unknown)), S_OK);
  unknown->Release();
  // Though handed out as IStream*, the stream answers neither IStream nor ISequentialStream, only
  // IUnknown.
  for (const IID& id : {IID_IStream, IID_ISequentialStream}) {
    void* object = reinterpret_cast<void*>(1);
    EXPECT_EQ(m_stream->QueryInterface(id, &object), E_NOINTERFACE);
    EXPECT_EQ(object, nullptr);
  }

  char byte = 0;
  ULONG count = 0;
  LARGE_INTEGER zero{};
  ULARGE_INTEGER size{};
  STATSTG stat{};
  // Each of these reading, seeking and storage methods reports E_NOTIMPL.
  EXPECT_EQ(m_stream->Read(&byte, 1, &count), E_NOTIMPL);
  EXPECT_EQ(m_stream->Seek(zero, STREAM_SEEK_SET, nullptr), E_NOTIMPL);
  EXPECT_EQ(m_stream->SetSize(size), E_NOTIMPL);
  EXPECT_EQ(m_stream->CopyTo(nullptr, size, nullptr, nullptr), E_NOTIMPL);
  EXPECT_EQ(m_stream->Commit(STGC_DEFAULT), E_NOTIMPL);
  EXPECT_EQ(m_stream->Revert(), E_NOTIMPL);
  EXPECT_EQ(m_stream->LockRegion(size, size, LOCK_WRITE), E_NOTIMPL);
  EXPECT_EQ(m_stream->UnlockRegion(size, size, LOCK_WRITE), E_NOTIMPL);
  EXPECT_EQ(m_stream->Stat(&stat, STATFLAG_NONAME), E_NOTIMPL);
  // Preset to the stream itself so the test sees Clone clear it.
  IStream* clone = m_stream;
  EXPECT_EQ(m_stream->Clone(&clone), E_NOTIMPL);
  EXPECT_EQ(clone, nullptr);

  m_provider->SetCallback(&m_callback);
  Write("written");
  ReleaseStream();
  EXPECT_THAT(m_callback.events, ElementsAre("start", "data 5 7 written", "stop 0"));
}

}  // namespace
