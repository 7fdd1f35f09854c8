/*
 * Gives COM faces to the core content provider and its stream. Create makes a core pair and hands
 * out each wrapped in a reference-counted object holding one reference. The provider forwards its
 * calls to the core one and converts the result shapes; the stream answers only Write and gives
 * E_NOTIMPL for the other IStream methods. Each object deletes itself, and its core object with
 * it, when its count reaches zero.
 */
#include "flashhost/win32/com_content_provider.h"

#include "flashhost/win32/com_bind_status_callback.h"
#include "flashhost/win32/com_guid.h"

namespace flashhost::win32 {

HRESULT TContentProvider::Create(IContentProvider** provider, IStream** stream) {
  // Both out pointers are checked before anything is created, so E_POINTER leaves nothing behind.
  if (!provider || !stream) return E_POINTER;
  auto content = flashhost::TContentProvider::Create();
  *provider = new TContentProvider(std::move(content.provider));
  (*provider)->AddRef();
  *stream = new TContentProviderStream(std::move(content.stream));
  (*stream)->AddRef();
  return S_OK;
}

TContentProvider::TContentProvider(std::shared_ptr<flashhost::TContentProvider> provider)
    : m_provider(std::move(provider)) {}

HRESULT TContentProvider::QueryInterface(REFIID id, void** object) {
  if (!object) return E_POINTER;
  // IUnknown as well, which every COM object must answer for its identity.
  if (IsEqualIID(id, ToGuid(kContentProviderId)) || IsEqualIID(id, IID_IUnknown)) {
    *object = static_cast<IContentProvider*>(this);
    AddRef();
    return S_OK;
  }
  *object = nullptr;
  return E_NOINTERFACE;
}

ULONG TContentProvider::AddRef() { return ++m_references; }

ULONG TContentProvider::Release() {
  const ULONG left = --m_references;
  // After `delete this` the member is gone, so the count is returned from the local copy.
  if (left == 0) delete this;
  return left;
}

HRESULT TContentProvider::SetCallback(IBindStatusCallback* callback) {
  m_provider->SetCallback(WrapBindStatusCallback(callback));
  return S_OK;
}

// Empty gives 1, which as an HRESULT is S_FALSE, and not empty gives 0, S_OK.
HRESULT TContentProvider::IsEmpty() { return m_provider->IsEmpty() ? 1 : 0; }

HRESULT TContentProvider::Finish() {
  m_provider->Finish();
  return S_OK;
}

HRESULT TContentProvider::Write(const void* data, ULONG count, ULONG* written) {
  std::uint32_t taken = 0;
  const HRESULT result = m_provider->Write(data, count, &taken);
  // `written` is optional, and the count is copied out even when the write failed.
  if (written) *written = taken;
  return result;
}

TContentProviderStream::TContentProviderStream(
    std::unique_ptr<flashhost::TContentProviderStream> stream)
    : m_stream(std::move(stream)) {}

HRESULT TContentProviderStream::QueryInterface(REFIID id, void** object) {
  if (!object) return E_POINTER;
  // Only IUnknown is answered here.
  if (IsEqualIID(id, IID_IUnknown)) {
    *object = static_cast<IUnknown*>(this);
    AddRef();
    return S_OK;
  }
  *object = nullptr;
  return E_NOINTERFACE;
}

ULONG TContentProviderStream::AddRef() { return ++m_references; }

ULONG TContentProviderStream::Release() {
  const ULONG left = --m_references;
  // Releasing the core's stream finishes the content.
  if (left == 0) delete this;
  return left;
}

// The stream is write-only, so reading is refused.
HRESULT TContentProviderStream::Read(void*, ULONG, ULONG*) { return E_NOTIMPL; }

HRESULT TContentProviderStream::Write(const void* data, ULONG count, ULONG* written) {
  std::uint32_t taken = 0;
  const HRESULT result = m_stream->Write(data, count, &taken);
  if (written) *written = taken;
  return result;
}

HRESULT TContentProviderStream::Seek(LARGE_INTEGER, DWORD, ULARGE_INTEGER*) { return E_NOTIMPL; }
HRESULT TContentProviderStream::SetSize(ULARGE_INTEGER) { return E_NOTIMPL; }
HRESULT TContentProviderStream::CopyTo(IStream*, ULARGE_INTEGER, ULARGE_INTEGER*, ULARGE_INTEGER*) {
  return E_NOTIMPL;
}
HRESULT TContentProviderStream::Commit(DWORD) { return E_NOTIMPL; }
HRESULT TContentProviderStream::Revert() { return E_NOTIMPL; }
HRESULT TContentProviderStream::LockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) {
  return E_NOTIMPL;
}
HRESULT TContentProviderStream::UnlockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) {
  return E_NOTIMPL;
}
HRESULT TContentProviderStream::Stat(STATSTG*, DWORD) { return E_NOTIMPL; }

HRESULT TContentProviderStream::Clone(IStream** clone) {
  // The out pointer is nulled, so a caller never reads an unset value.
  if (clone) *clone = nullptr;
  return E_NOTIMPL;
}

}  // namespace flashhost::win32
