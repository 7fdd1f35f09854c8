#pragma once

#include <urlmon.h>

#include <atomic>
#include <string>

#include "flashhost/tcontentmanager.h"

namespace flashhost::win32 {

/// The two functions of urlmon the moniker machinery calls: in the component, those start-up
/// found in the urlmon.dll it loaded (Win32ComponentPlatform::Urlmon).
struct UrlmonFunctions {
  decltype(&CreateURLMoniker) createUrlMoniker;
  decltype(&RegisterBindStatusCallback) registerBindStatusCallback;
};

/// The URL moniker the Flash module gets from its CreateURLMoniker: binding it to storage goes
/// through the content manager, so that fake paths are answered from memory; everything else
/// it forwards to a genuine URL moniker made by urlmon for the same context and URL (the inner
/// moniker; E_FAIL, with interface out arguments emptied, when urlmon could not make one).
/// Every URL moniker it makes, and every callback swap, goes through the urlmon functions it is
/// given.
///
/// It answers IMoniker, IBinding, IBindStatusCallback and IUnknown. Its own binding and
/// bind-status callback do nothing but stand in the bind context for a moment: every one of
/// their methods answers E_FAIL. The reference count is atomic: the player may hand the moniker
/// between its threads.
class TMyMoniker final : public IMoniker, public IBinding, public IBindStatusCallback {
 public:
  /// A moniker for (`context`, `url`) with no reference yet; its inner moniker is asked of
  /// urlmon here.
  TMyMoniker(TContentManager& manager, const UrlmonFunctions& urlmon, IMoniker* context,
             std::wstring url);

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void** object) override;
  ULONG STDMETHODCALLTYPE AddRef() override;
  ULONG STDMETHODCALLTYPE Release() override;

  // IMoniker (with IPersistStream's and IPersist's slots).
  HRESULT STDMETHODCALLTYPE GetClassID(CLSID* classId) override;
  HRESULT STDMETHODCALLTYPE IsDirty() override;
  HRESULT STDMETHODCALLTYPE Load(IStream* stream) override;
  HRESULT STDMETHODCALLTYPE Save(IStream* stream, BOOL clearDirty) override;
  HRESULT STDMETHODCALLTYPE GetSizeMax(ULARGE_INTEGER* size) override;
  HRESULT STDMETHODCALLTYPE BindToObject(IBindCtx* bindContext, IMoniker* left, REFIID id,
                                         void** object) override;
  /// Stands in the bind context as its bind-status callback for a moment, to learn the
  /// player's callback, puts the player's back, and has the content manager bind the URL.
  HRESULT STDMETHODCALLTYPE BindToStorage(IBindCtx* bindContext, IMoniker* left, REFIID id,
                                          void** object) override;
  HRESULT STDMETHODCALLTYPE Reduce(IBindCtx* bindContext, DWORD howFar, IMoniker** left,
                                   IMoniker** reduced) override;
  HRESULT STDMETHODCALLTYPE ComposeWith(IMoniker* right, BOOL onlyIfNotGeneric,
                                        IMoniker** composite) override;
  HRESULT STDMETHODCALLTYPE Enum(BOOL forward, IEnumMoniker** monikers) override;
  HRESULT STDMETHODCALLTYPE IsEqual(IMoniker* other) override;
  HRESULT STDMETHODCALLTYPE Hash(DWORD* hash) override;
  HRESULT STDMETHODCALLTYPE IsRunning(IBindCtx* bindContext, IMoniker* left,
                                      IMoniker* newlyRunning) override;
  HRESULT STDMETHODCALLTYPE GetTimeOfLastChange(IBindCtx* bindContext, IMoniker* left,
                                                FILETIME* time) override;
  HRESULT STDMETHODCALLTYPE Inverse(IMoniker** inverse) override;
  HRESULT STDMETHODCALLTYPE CommonPrefixWith(IMoniker* other, IMoniker** prefix) override;
  HRESULT STDMETHODCALLTYPE RelativePathTo(IMoniker* other, IMoniker** path) override;
  HRESULT STDMETHODCALLTYPE GetDisplayName(IBindCtx* bindContext, IMoniker* left,
                                           LPOLESTR* name) override;
  HRESULT STDMETHODCALLTYPE ParseDisplayName(IBindCtx* bindContext, IMoniker* left, LPOLESTR name,
                                             ULONG* eaten, IMoniker** parsed) override;
  HRESULT STDMETHODCALLTYPE IsSystemMoniker(DWORD* kind) override;

  // IBinding (GetPriority is shared with IBindStatusCallback's).
  HRESULT STDMETHODCALLTYPE Abort() override;
  HRESULT STDMETHODCALLTYPE Suspend() override;
  HRESULT STDMETHODCALLTYPE Resume() override;
  HRESULT STDMETHODCALLTYPE SetPriority(LONG priority) override;
  HRESULT STDMETHODCALLTYPE GetPriority(LONG* priority) override;
  HRESULT STDMETHODCALLTYPE GetBindResult(CLSID* protocol, DWORD* result, LPOLESTR* text,
                                          DWORD* reserved) override;

  // IBindStatusCallback.
  HRESULT STDMETHODCALLTYPE OnStartBinding(DWORD reserved, IBinding* binding) override;
  HRESULT STDMETHODCALLTYPE OnLowResource(DWORD reserved) override;
  HRESULT STDMETHODCALLTYPE OnProgress(ULONG progress, ULONG progressMax, ULONG status,
                                       LPCWSTR text) override;
  HRESULT STDMETHODCALLTYPE OnStopBinding(HRESULT result, LPCWSTR error) override;
  HRESULT STDMETHODCALLTYPE GetBindInfo(DWORD* flags, BINDINFO* info) override;
  HRESULT STDMETHODCALLTYPE OnDataAvailable(DWORD flags, DWORD size, FORMATETC* format,
                                            STGMEDIUM* medium) override;
  HRESULT STDMETHODCALLTYPE OnObjectAvailable(REFIID id, IUnknown* object) override;

 private:
  ~TMyMoniker();

  std::atomic<ULONG> m_references = 0;
  TContentManager& m_manager;
  UrlmonFunctions m_urlmon;
  std::wstring m_url;
  IMoniker* m_context;
  IMoniker* m_inner = nullptr;
};

/// The Flash module's CreateURLMoniker: a TMyMoniker for (`context`, `url`) in *moniker. S_OK
/// whether or not urlmon could make the inner moniker; E_POINTER without an out argument.
HRESULT CreateURLMonikerHook(TContentManager& manager, const UrlmonFunctions& urlmon,
                             IMoniker* context, LPCWSTR url, IMoniker** moniker);

}  // namespace flashhost::win32
