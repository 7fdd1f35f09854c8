/*
 * Makes the URL monikers the Flash module asks for. Each one wraps a urlmon moniker for the same
 * context and URL and forwards every IMoniker call to it, except BindToStorage, which hands the
 * URL to the content manager. BindToStorage first learns the player's bind-status callback by
 * swapping itself into the bind context and putting the old one back. It then gives the manager a
 * UrlmonBinding, so a URL the manager passes on is bound by a fresh urlmon moniker with the
 * player's own bind context, left moniker, interface id and out argument. All IBinding and
 * IBindStatusCallback methods answer E_FAIL.
 */
#include "flashhost/win32/tmymoniker.h"

#include "flashhost/win32/com_bind_status_callback.h"
#include "flashhost/win32/win32_text.h"

namespace flashhost::win32 {

namespace {

// What the content manager passes on to urlmon: a genuine URL moniker for another URL, bound
// with the player's own arguments (the player's callback is in the bind context again).
class UrlmonBinding final : public SystemBinding {
 public:
  // Keeps the bind call's arguments only as references and pointers, so the binding must not
  // outlive the BindToStorage call whose stack it lives on.
  UrlmonBinding(const UrlmonFunctions& urlmon, IMoniker* context, IBindCtx* bindContext,
                IMoniker* left, REFIID id, void** object)
      : m_urlmon(urlmon),
        m_context(context),
        m_bindContext(bindContext),
        m_left(left),
        m_id(id),
        m_object(object) {}

  // Binds a new moniker for `url`, relative to the original context, with the player's arguments,
  // so whatever it binds lands in the player's own out argument. A failed creation returns
  // urlmon's HRESULT, and a success with no moniker returns E_FAIL.
  HResult BindToStorage(const std::string& url) override {
    IMoniker* moniker = nullptr;
    const HRESULT made = m_urlmon.createUrlMoniker(m_context, Utf8ToWide(url).c_str(), &moniker);
    if (FAILED(made) || !moniker) return FAILED(made) ? made : E_FAIL;
    const HRESULT result = moniker->BindToStorage(m_bindContext, m_left, m_id, m_object);
    // The temporary moniker is released whatever the bind returned; anything the bind produced
    // belongs to the caller through m_object.
    moniker->Release();
    return result;
  }

 private:
  const UrlmonFunctions& m_urlmon;
  IMoniker* m_context;
  IBindCtx* m_bindContext;
  IMoniker* m_left;
  REFIID m_id;
  void** m_object;
};

// What a forwarding slot answers without an inner moniker.
template <typename Interface>
HRESULT NoInner(Interface** out) {
  // Empties the out argument, as COM expects of a failing call, so the caller never sees an old
  // pointer.
  if (out) *out = nullptr;
  return E_FAIL;
}

}  // namespace

// The context gets a reference for the moniker's whole life; the destructor releases it along with
// the inner moniker.
TMyMoniker::TMyMoniker(TContentManager& manager, const UrlmonFunctions& urlmon, IMoniker* context,
                       std::wstring url)
    : m_manager(manager), m_urlmon(urlmon), m_url(std::move(url)), m_context(context) {
  if (m_context) m_context->AddRef();
  // A failure here still yields a working moniker with no inner one: BindToStorage does not need
  // it, and the forwarding methods then answer E_FAIL.
  if (FAILED(m_urlmon.createUrlMoniker(m_context, m_url.c_str(), &m_inner))) m_inner = nullptr;
}

TMyMoniker::~TMyMoniker() {
  if (m_inner) m_inner->Release();
  if (m_context) m_context->Release();
}

// One object answers all three interfaces. Each is cast to its own base so the caller gets the
// matching vtable.
HRESULT TMyMoniker::QueryInterface(REFIID id, void** object) {
  if (!object) return E_POINTER;
  if (IsEqualIID(id, IID_IUnknown) || IsEqualIID(id, IID_IMoniker)) {
    *object = static_cast<IMoniker*>(this);
  } else if (IsEqualIID(id, IID_IBinding)) {
    *object = static_cast<IBinding*>(this);
  } else if (IsEqualIID(id, IID_IBindStatusCallback)) {
    *object = static_cast<IBindStatusCallback*>(this);
  } else {
    *object = nullptr;
    return E_NOINTERFACE;
  }
  // Every successful answer adds a reference. The count starts at zero, so the first
  // QueryInterface or AddRef makes it one.
  AddRef();
  return S_OK;
}

ULONG TMyMoniker::AddRef() { return ++m_references; }

// The decremented value is read once from the atomic, so only the release that reaches zero
// deletes, and `this` is not touched afterwards.
ULONG TMyMoniker::Release() {
  const ULONG left = --m_references;
  if (left == 0) delete this;
  return left;
}

HRESULT TMyMoniker::BindToStorage(IBindCtx* bindContext, IMoniker* left, REFIID id, void** object) {
  // The player's callback is learnt by standing in for it: registering ours gives back the one
  // registered before, which is registered again at once. A context that had none is left
  // without one: ours must not stay there to answer the bind.
  IBindStatusCallback* player = nullptr;
  IBindStatusCallback* self = this;
  if (bindContext &&
      SUCCEEDED(m_urlmon.registerBindStatusCallback(bindContext, self, &player, 0))) {
    // `player` holds the callback the swap returned; it is released only after the manager is done
    // with it.
    if (player) {
      IBindStatusCallback* ours = nullptr;
      // Registering the player's callback again returns ours with a reference, which is dropped at
      // once so that no reference to the moniker stays behind.
      m_urlmon.registerBindStatusCallback(bindContext, player, &ours, 0);
      if (ours) ours->Release();
    } else {
      // urlmon's own: start-up obtains only the two functions above.
      RevokeBindStatusCallback(bindContext, self);
    }
  }
  // The out argument starts empty, whether the manager answers from memory or binds through
  // urlmon.
  if (object) *object = nullptr;
  UrlmonBinding binding(m_urlmon, m_context, bindContext, left, id, object);
  // The manager gets the urlmon fallback, the player's callback (if any) wrapped, and the URL in
  // UTF-8; its HRESULT is the bind's result.
  const HRESULT result =
      m_manager.BindContent(binding, WrapBindStatusCallback(player), WideToUtf8(m_url));
  if (player) player->Release();
  return result;
}

// These IMoniker methods forward to the inner moniker or answer E_FAIL without one. Those with a
// moniker or enumerator out argument empty it first through NoInner.
HRESULT TMyMoniker::GetClassID(CLSID* classId) {
  return m_inner ? m_inner->GetClassID(classId) : E_FAIL;
}
HRESULT TMyMoniker::IsDirty() { return m_inner ? m_inner->IsDirty() : E_FAIL; }
HRESULT TMyMoniker::Load(IStream* stream) { return m_inner ? m_inner->Load(stream) : E_FAIL; }
HRESULT TMyMoniker::Save(IStream* stream, BOOL clearDirty) {
  return m_inner ? m_inner->Save(stream, clearDirty) : E_FAIL;
}
HRESULT TMyMoniker::GetSizeMax(ULARGE_INTEGER* size) {
  return m_inner ? m_inner->GetSizeMax(size) : E_FAIL;
}
HRESULT TMyMoniker::BindToObject(IBindCtx* bindContext, IMoniker* left, REFIID id, void** object) {
  return m_inner ? m_inner->BindToObject(bindContext, left, id, object) : E_FAIL;
}
HRESULT TMyMoniker::Reduce(IBindCtx* bindContext, DWORD howFar, IMoniker** left,
                           IMoniker** reduced) {
  // Only `reduced` is emptied here; `left` is an in-out argument and stays as given.
  return m_inner ? m_inner->Reduce(bindContext, howFar, left, reduced) : NoInner(reduced);
}
HRESULT TMyMoniker::ComposeWith(IMoniker* right, BOOL onlyIfNotGeneric, IMoniker** composite) {
  return m_inner ? m_inner->ComposeWith(right, onlyIfNotGeneric, composite) : NoInner(composite);
}
HRESULT TMyMoniker::Enum(BOOL forward, IEnumMoniker** monikers) {
  return m_inner ? m_inner->Enum(forward, monikers) : NoInner(monikers);
}
HRESULT TMyMoniker::IsEqual(IMoniker* other) { return m_inner ? m_inner->IsEqual(other) : E_FAIL; }
HRESULT TMyMoniker::Hash(DWORD* hash) { return m_inner ? m_inner->Hash(hash) : E_FAIL; }
HRESULT TMyMoniker::IsRunning(IBindCtx* bindContext, IMoniker* left, IMoniker* newlyRunning) {
  return m_inner ? m_inner->IsRunning(bindContext, left, newlyRunning) : E_FAIL;
}
HRESULT TMyMoniker::GetTimeOfLastChange(IBindCtx* bindContext, IMoniker* left, FILETIME* time) {
  return m_inner ? m_inner->GetTimeOfLastChange(bindContext, left, time) : E_FAIL;
}
HRESULT TMyMoniker::Inverse(IMoniker** inverse) {
  return m_inner ? m_inner->Inverse(inverse) : NoInner(inverse);
}
HRESULT TMyMoniker::CommonPrefixWith(IMoniker* other, IMoniker** prefix) {
  return m_inner ? m_inner->CommonPrefixWith(other, prefix) : NoInner(prefix);
}
HRESULT TMyMoniker::RelativePathTo(IMoniker* other, IMoniker** path) {
  return m_inner ? m_inner->RelativePathTo(other, path) : NoInner(path);
}
HRESULT TMyMoniker::GetDisplayName(IBindCtx* bindContext, IMoniker* left, LPOLESTR* name) {
  return m_inner ? m_inner->GetDisplayName(bindContext, left, name) : E_FAIL;
}
HRESULT TMyMoniker::ParseDisplayName(IBindCtx* bindContext, IMoniker* left, LPOLESTR name,
                                     ULONG* eaten, IMoniker** parsed) {
  return m_inner ? m_inner->ParseDisplayName(bindContext, left, name, eaten, parsed)
                 : NoInner(parsed);
}
HRESULT TMyMoniker::IsSystemMoniker(DWORD* kind) {
  return m_inner ? m_inner->IsSystemMoniker(kind) : E_FAIL;
}

// Every IBinding method answers E_FAIL.
HRESULT TMyMoniker::Abort() { return E_FAIL; }
HRESULT TMyMoniker::Suspend() { return E_FAIL; }
HRESULT TMyMoniker::Resume() { return E_FAIL; }
HRESULT TMyMoniker::SetPriority(LONG) { return E_FAIL; }
HRESULT TMyMoniker::GetPriority(LONG*) { return E_FAIL; }
HRESULT TMyMoniker::GetBindResult(CLSID*, DWORD*, LPOLESTR*, DWORD*) { return E_FAIL; }

// Every IBindStatusCallback method answers E_FAIL, because BindToStorage registers this object
// only for the moment of the swap.
HRESULT TMyMoniker::OnStartBinding(DWORD, IBinding*) { return E_FAIL; }
HRESULT TMyMoniker::OnLowResource(DWORD) { return E_FAIL; }
HRESULT TMyMoniker::OnProgress(ULONG, ULONG, ULONG, LPCWSTR) { return E_FAIL; }
HRESULT TMyMoniker::OnStopBinding(HRESULT, LPCWSTR) { return E_FAIL; }
HRESULT TMyMoniker::GetBindInfo(DWORD*, BINDINFO*) { return E_FAIL; }
HRESULT TMyMoniker::OnDataAvailable(DWORD, DWORD, FORMATETC*, STGMEDIUM*) { return E_FAIL; }
HRESULT TMyMoniker::OnObjectAvailable(REFIID, IUnknown*) { return E_FAIL; }

HRESULT CreateURLMonikerHook(TContentManager& manager, const UrlmonFunctions& urlmon,
                             IMoniker* context, LPCWSTR url, IMoniker** moniker) {
  if (!moniker) return E_POINTER;
  // A null url becomes an empty one. The new moniker gets its single reference here, and that
  // reference belongs to the caller.
  auto* created = new TMyMoniker(manager, urlmon, context, url ? url : L"");
  created->AddRef();
  *moniker = created;
  return S_OK;
}

}  // namespace flashhost::win32
