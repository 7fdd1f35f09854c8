#include "events.h"

#include "flashhost/win32/shockwave_flash.h"

namespace standin {

using flashhost::win32::kShockwaveFlashEventsId;

HRESULT EventConnectionPoint::QueryInterface(REFIID id, void** object) {
  if (!object) return E_POINTER;
  *object = nullptr;
  if (id != IID_IUnknown && id != IID_IConnectionPoint) return E_NOINTERFACE;
  *object = static_cast<IConnectionPoint*>(this);
  AddRef();
  return S_OK;
}

HRESULT EventConnectionPoint::GetConnectionInterface(IID* id) {
  if (!id) return E_POINTER;
  *id = kShockwaveFlashEventsId;
  return S_OK;
}

HRESULT EventConnectionPoint::GetConnectionPointContainer(IConnectionPointContainer** owner) {
  if (!owner) return E_POINTER;
  *owner = m_owner;
  m_owner->AddRef();
  return S_OK;
}

// A sink answers the events' interface, or IDispatch alone as many containers' sinks do.
HRESULT EventConnectionPoint::Advise(IUnknown* sink, DWORD* cookie) {
  if (!sink || !cookie) return E_POINTER;
  *cookie = 0;
  for (int i = 0; i < kMaxSinks; ++i) {
    if (m_sinks[i]) continue;
    void* dispatch = nullptr;
    // The first query that succeeds leaves its reference in the table until Unadvise or
    // ReleaseSinks. Either way the sink is kept as IDispatch, since Fire calls only Invoke.
    if (FAILED(sink->QueryInterface(kShockwaveFlashEventsId, &dispatch)) &&
        FAILED(sink->QueryInterface(IID_IDispatch, &dispatch))) {
      return CONNECT_E_CANNOTCONNECT;
    }
    m_sinks[i] = static_cast<IDispatch*>(dispatch);
    *cookie = static_cast<DWORD>(i + 1);
    return S_OK;
  }
  return CONNECT_E_ADVISELIMIT;
}

HRESULT EventConnectionPoint::Unadvise(DWORD cookie) {
  // A cookie of 0, one above eight, or one for a slot already emptied fails, so a second Unadvise
  // of the same cookie releases nothing.
  if (cookie == 0 || cookie > kMaxSinks || !m_sinks[cookie - 1]) return CONNECT_E_NOCONNECTION;
  IDispatch* sink = m_sinks[cookie - 1];
  m_sinks[cookie - 1] = nullptr;
  sink->Release();
  return S_OK;
}

HRESULT EventConnectionPoint::EnumConnections(IEnumConnections** connections) {
  if (connections) *connections = nullptr;
  return E_NOTIMPL;
}

void EventConnectionPoint::ReleaseSinks() {
  for (IDispatch*& sink : m_sinks) {
    if (sink) sink->Release();
    // Every slot ends null, so the second call from the destructor finds nothing to release.
    sink = nullptr;
  }
}

// The sinks are held while they run: one may unadvise itself, or the object, from its event.
void EventConnectionPoint::Fire(DISPID id, VARIANTARG* arguments, UINT count) {
  IDispatch* sinks[kMaxSinks];
  for (int i = 0; i < kMaxSinks; ++i) {
    sinks[i] = m_sinks[i];
    if (sinks[i]) sinks[i]->AddRef();
  }
  m_owner->AddRef();
  DISPPARAMS parameters{arguments, nullptr, count, 0};
  for (IDispatch* sink : sinks) {
    if (!sink) continue;
    // The result is ignored: a failing sink does not stop the others from getting the event.
    sink->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &parameters, nullptr, nullptr,
                 nullptr);
    sink->Release();
  }
  m_owner->Release();
}

void EventConnectionPoint::ReadyStateChange(long state) {
  VARIANTARG argument;
  VariantInit(&argument);
  argument.vt = VT_I4;
  argument.lVal = state;
  Fire(flashhost::win32::kOnReadyStateChange, &argument, 1);
}

void EventConnectionPoint::Progress(long percent) {
  VARIANTARG argument;
  VariantInit(&argument);
  argument.vt = VT_I4;
  argument.lVal = percent;
  Fire(flashhost::win32::kOnProgress, &argument, 1);
}

void EventConnectionPoint::FSCommand(const wchar_t* command, const wchar_t* arguments) {
  // Slot 0 holds the last argument, so sinks receive the command first and then its arguments.
  VARIANTARG lastFirst[2];
  VariantInit(&lastFirst[0]);
  VariantInit(&lastFirst[1]);
  lastFirst[0].vt = VT_BSTR;
  lastFirst[0].bstrVal = SysAllocString(arguments ? arguments : L"");
  lastFirst[1].vt = VT_BSTR;
  lastFirst[1].bstrVal = SysAllocString(command ? command : L"");
  Fire(flashhost::win32::kFSCommand, lastFirst, 2);
  // The strings are freed only after every sink has returned; sinks do not take ownership of them.
  VariantClear(&lastFirst[0]);
  VariantClear(&lastFirst[1]);
}

void EventConnectionPoint::FlashCall(const wchar_t* request) {
  VARIANTARG argument;
  VariantInit(&argument);
  argument.vt = VT_BSTR;
  argument.bstrVal = SysAllocString(request ? request : L"");
  Fire(flashhost::win32::kFlashCall, &argument, 1);
  VariantClear(&argument);
}

}  // namespace standin
