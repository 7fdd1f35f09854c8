#pragma once

#include <ocidl.h>
#include <olectl.h>
#include <windows.h>

// The object's one connection point, for _IShockwaveFlashEvents: the sinks advised to it and the
// four events a player control listens to, sent to every sink through IDispatch::Invoke.
namespace standin {

class EventConnectionPoint final : public IConnectionPoint {
 public:
  /// Lives inside `owner`, whose references it counts.
  explicit EventConnectionPoint(IConnectionPointContainer* owner) : m_owner(owner) {}
  EventConnectionPoint(const EventConnectionPoint&) = delete;
  EventConnectionPoint& operator=(const EventConnectionPoint&) = delete;
  ~EventConnectionPoint() { ReleaseSinks(); }

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void** object) override;
  ULONG STDMETHODCALLTYPE AddRef() override { return m_owner->AddRef(); }
  ULONG STDMETHODCALLTYPE Release() override { return m_owner->Release(); }
  HRESULT STDMETHODCALLTYPE GetConnectionInterface(IID* id) override;
  HRESULT STDMETHODCALLTYPE GetConnectionPointContainer(IConnectionPointContainer** owner) override;
  HRESULT STDMETHODCALLTYPE Advise(IUnknown* sink, DWORD* cookie) override;
  HRESULT STDMETHODCALLTYPE Unadvise(DWORD cookie) override;
  HRESULT STDMETHODCALLTYPE EnumConnections(IEnumConnections** connections) override;

  void ReadyStateChange(long state);
  void Progress(long percent);
  void FSCommand(const wchar_t* command, const wchar_t* arguments);
  void FlashCall(const wchar_t* request);
  void ReleaseSinks();

 private:
  /// `arguments` last-first, as IDispatch::Invoke takes them.
  void Fire(DISPID id, VARIANTARG* arguments, UINT count);

  static constexpr int kMaxSinks = 8;
  IConnectionPointContainer* m_owner;
  IDispatch* m_sinks[kMaxSinks] = {};  // a sink's cookie is its index + 1
};

}  // namespace standin
