#pragma once

#include <urlmon.h>

#include <atomic>
#include <memory>

#include "flashhost/tcontentprovider.h"

namespace flashhost::win32 {

/// The content provider as COM objects see it, {58245B0F-C1F8-4D38-B411-F4EBE2A76590}
/// (kContentProviderId). IsEmpty answers 1 when nothing has been written yet, 0 otherwise; the
/// others answer S_OK.
struct IContentProvider : public IUnknown {
  virtual HRESULT STDMETHODCALLTYPE SetCallback(IBindStatusCallback* callback) = 0;
  virtual HRESULT STDMETHODCALLTYPE IsEmpty() = 0;
  virtual HRESULT STDMETHODCALLTYPE Finish() = 0;
  virtual HRESULT STDMETHODCALLTYPE Write(const void* data, ULONG count, ULONG* written) = 0;
};

/// A content provider (flashhost::TContentProvider) as a COM object; its query answers
/// IContentProvider and IUnknown. Its reference count is atomic, as the producer may release
/// it on its own thread.
class TContentProvider final : public IContentProvider {
 public:
  /// A new provider in *provider and the producer's stream into it in *stream, each with one
  /// reference; E_POINTER without both out arguments.
  static HRESULT Create(IContentProvider** provider, IStream** stream);
  /// The COM face of `provider`, with no reference yet.
  explicit TContentProvider(std::shared_ptr<flashhost::TContentProvider> provider);

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void** object) override;
  ULONG STDMETHODCALLTYPE AddRef() override;
  ULONG STDMETHODCALLTYPE Release() override;

  HRESULT STDMETHODCALLTYPE SetCallback(IBindStatusCallback* callback) override;
  HRESULT STDMETHODCALLTYPE IsEmpty() override;
  HRESULT STDMETHODCALLTYPE Finish() override;
  HRESULT STDMETHODCALLTYPE Write(const void* data, ULONG count, ULONG* written) override;

 private:
  ~TContentProvider() = default;

  std::atomic<ULONG> m_references = 0;
  std::shared_ptr<flashhost::TContentProvider> m_provider;
};

/// The producer's stream (flashhost::TContentProviderStream) as a COM object with the slots of
/// IStream, although its query answers only IUnknown: it is handed out as a stream directly.
/// Write goes to the provider; the other slots answer E_NOTIMPL. Its last release finishes the
/// content.
class TContentProviderStream final : public IStream {
 public:
  /// The COM face of `stream`, with no reference yet.
  explicit TContentProviderStream(std::unique_ptr<flashhost::TContentProviderStream> stream);

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void** object) override;
  ULONG STDMETHODCALLTYPE AddRef() override;
  ULONG STDMETHODCALLTYPE Release() override;

  HRESULT STDMETHODCALLTYPE Read(void* data, ULONG count, ULONG* read) override;
  HRESULT STDMETHODCALLTYPE Write(const void* data, ULONG count, ULONG* written) override;
  HRESULT STDMETHODCALLTYPE Seek(LARGE_INTEGER move, DWORD origin,
                                 ULARGE_INTEGER* position) override;
  HRESULT STDMETHODCALLTYPE SetSize(ULARGE_INTEGER size) override;
  HRESULT STDMETHODCALLTYPE CopyTo(IStream* into, ULARGE_INTEGER count, ULARGE_INTEGER* read,
                                   ULARGE_INTEGER* written) override;
  HRESULT STDMETHODCALLTYPE Commit(DWORD flags) override;
  HRESULT STDMETHODCALLTYPE Revert() override;
  HRESULT STDMETHODCALLTYPE LockRegion(ULARGE_INTEGER offset, ULARGE_INTEGER count,
                                       DWORD type) override;
  HRESULT STDMETHODCALLTYPE UnlockRegion(ULARGE_INTEGER offset, ULARGE_INTEGER count,
                                         DWORD type) override;
  HRESULT STDMETHODCALLTYPE Stat(STATSTG* stat, DWORD flags) override;
  HRESULT STDMETHODCALLTYPE Clone(IStream** clone) override;

 private:
  ~TContentProviderStream() = default;

  std::atomic<ULONG> m_references = 0;
  std::unique_ptr<flashhost::TContentProviderStream> m_stream;
};

}  // namespace flashhost::win32
