/*
 * Download collects a URL's bytes through urlmon's bind-status callbacks and hands them to its
 * FlashObject. DownloadUrl makes the moniker and bind context, registers a Download and calls
 * BindToStorage. A stream given back in the call is read through FinishFrom, and a failed bind
 * ends through Fail. Otherwise urlmon calls OnDataAvailable and OnStopBinding later. m_done lets
 * only the first stop act: the owner then gets MovieLoaded with the bytes, or the bytes are freed.
 */
#include "url_download.h"

#include <urlmon.h>

#include <new>

#include "flash_object.h"

namespace standin {
namespace {

class Download final : public IBindStatusCallback {
 public:
  // This owner reference is dropped only in the destructor, so the owner outlives a bind that
  // stops after DownloadUrl has returned.
  explicit Download(FlashObject* owner) : m_owner(owner) { owner->AddRef(); }
  Download(const Download&) = delete;
  Download& operator=(const Download&) = delete;

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void** object) override {
    if (!object) return E_POINTER;
    *object = nullptr;
    if (id != IID_IUnknown && id != IID_IBindStatusCallback) return E_NOINTERFACE;
    *object = static_cast<IBindStatusCallback*>(this);
    AddRef();
    return S_OK;
  }
  ULONG STDMETHODCALLTYPE AddRef() override {
    return static_cast<ULONG>(InterlockedIncrement(&m_references));
  }
  ULONG STDMETHODCALLTYPE Release() override {
    const LONG left = InterlockedDecrement(&m_references);
    // The destructor is private, so objects are deleted only here, when the last reference goes.
    if (left == 0) delete this;
    return static_cast<ULONG>(left);
  }

  HRESULT STDMETHODCALLTYPE OnStartBinding(DWORD, IBinding*) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE GetPriority(LONG* priority) override {
    if (!priority) return E_POINTER;
    *priority = THREAD_PRIORITY_NORMAL;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE OnLowResource(DWORD) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE OnProgress(ULONG progress, ULONG total, ULONG, LPCWSTR) override {
    if (total > 0) m_total = total;
    // Progress is reported only against a known total. For example, 512 of 2048 bytes reports 25.
    if (total > 0 && progress <= total) Progress(progress);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE OnStopBinding(HRESULT result, LPCWSTR) override {
    // A second stop, such as urlmon's own after FinishFrom, does nothing.
    if (m_done) return S_OK;
    m_done = true;
    // A successful bind that gave no bytes takes the else path, so MovieLoaded is not called. The
    // final progress reaches 100 only when a total was seen, because Progress does nothing while
    // m_total is 0.
    if (SUCCEEDED(result) && m_bytes) {
      Progress(m_total > 0 ? m_total : static_cast<ULONG>(m_size));
      m_owner->MovieLoaded(m_bytes, m_size);
    } else {
      delete[] m_bytes;
    }
    // m_bytes is cleared on both paths, so the destructor does not delete a buffer that was handed
    // on or already freed.
    m_bytes = nullptr;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetBindInfo(DWORD* flags, BINDINFO* info) override {
    if (!flags || !info) return E_POINTER;
    *flags = BINDF_ASYNCHRONOUS | BINDF_ASYNCSTORAGE | BINDF_PULLDATA | BINDF_GETNEWESTVERSION;
    const ULONG size = info->cbSize;
    // The size is kept because the caller's BINDINFO may be larger than this header's, and the
    // whole of it is zeroed.
    ZeroMemory(info, size);
    info->cbSize = size;
    info->dwBindVerb = BINDVERB_GET;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE OnDataAvailable(DWORD, DWORD, FORMATETC*, STGMEDIUM* medium) override {
    // Only stream media are read, and any other medium is ignored.
    if (!medium || medium->tymed != TYMED_ISTREAM || !medium->pstm) return S_OK;
    ReadAll(medium->pstm);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE OnObjectAvailable(REFIID, IUnknown*) override { return S_OK; }

  /// A bind that gave its stream in the call without a stop: its bytes are read here.
  void FinishFrom(IStream* stream) {
    if (m_done) return;
    ReadAll(stream);
    OnStopBinding(S_OK, nullptr);
  }
  void Fail() { OnStopBinding(E_FAIL, nullptr); }

 private:
  ~Download() {
    delete[] m_bytes;
    m_owner->Release();
  }

  void ReadAll(IStream* stream) {
    for (;;) {
      char chunk[4096];
      ULONG read = 0;
      const HRESULT result = stream->Read(chunk, sizeof chunk, &read);
      if (read > 0 && !Append(chunk, static_cast<int>(read))) return;
      // A short or pending read ends the loop, and the next OnDataAvailable carries on from where
      // it stopped. A failed append stops reading.
      if (result != S_OK || read == 0) return;
    }
  }

  bool Append(const char* data, int size) {
    // Each chunk reallocates and copies. Two chunks of 4096 bytes make an 8192-byte buffer,
    // copying the first 4096 bytes again.
    char* grown = new (std::nothrow) char[m_size + size];
    if (!grown) return false;
    for (int i = 0; i < m_size; ++i) grown[i] = m_bytes[i];
    for (int i = 0; i < size; ++i) grown[m_size + i] = data[i];
    delete[] m_bytes;
    m_bytes = grown;
    m_size += size;
    return true;
  }

  void Progress(ULONG progress) {
    // The 64-bit multiply keeps progress times 100 from overflowing ULONG for large files.
    if (m_total > 0) m_owner->MovieProgress(static_cast<long>(progress * 100ull / m_total));
  }

  LONG m_references = 1;
  FlashObject* m_owner;
  char* m_bytes = nullptr;
  int m_size = 0;
  ULONG m_total = 0;
  bool m_done = false;
};

}  // namespace

HRESULT DownloadUrl(FlashObject* owner, const wchar_t* url) {
  IMoniker* moniker = nullptr;
  HRESULT result = CreateURLMoniker(nullptr, url, &moniker);
  if (FAILED(result)) return result;
  IBindCtx* context = nullptr;
  result = CreateBindCtx(0, &context);
  auto* download = new (std::nothrow) Download(owner);
  if (SUCCEEDED(result) && !download) result = E_OUTOFMEMORY;
  if (SUCCEEDED(result)) result = RegisterBindStatusCallback(context, download, nullptr, 0);
  if (SUCCEEDED(result)) {
    IStream* stream = nullptr;
    result =
        moniker->BindToStorage(context, nullptr, IID_IStream, reinterpret_cast<void**>(&stream));
    // Only S_OK with a stream means the data came back during the call. Other success codes leave
    // the work to the later callbacks.
    if (result == S_OK && stream) download->FinishFrom(stream);
    if (stream) stream->Release();
    if (FAILED(result)) download->Fail();
    RevokeBindStatusCallback(context, download);
  }
  // This drops DownloadUrl's own initial reference. urlmon's references keep the object alive
  // through an asynchronous bind.
  if (download) download->Release();
  if (context) context->Release();
  moniker->Release();
  // Success codes such as MK_S_ASYNCHRONOUS come back as plain S_OK.
  return FAILED(result) ? result : S_OK;
}

}  // namespace standin
