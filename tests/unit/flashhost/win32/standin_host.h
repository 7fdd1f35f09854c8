#pragma once

#include <oleidl.h>
#include <windows.h>

#include <string>
#include <vector>

#include "flashhost/win32/shockwave_flash.h"

// The host's side of the stand-in Flash control in the tests: an event sink that records what
// the control fires, and a client and in-place site that records what the control asks of it.
// Both live on the test's stack: their reference counts only count.
namespace test {

// Reached only through Invoke with the event DISPIDs; GetIDsOfNames and GetTypeInfo refuse, so
// callers must already know the numbers.
class RecordingEventSink final : public IDispatch {
 public:
  /// Each event as text: "ready 4", "progress 100", "fscommand COMMAND|ARGS", "flashcall XML".
  std::vector<std::wstring> events;
  /// Given to the object with SetReturnValue from FlashCall, as a host answers a call.
  flashhost::win32::IShockwaveFlash* answerFlashCallsOf = nullptr;
  // Copied into a fresh BSTR on each FlashCall, so changing this pointer between events changes
  // the next answer.
  const wchar_t* flashCallAnswer = L"<string>answered</string>";

  // The same IDispatch pointer serves IUnknown, IDispatch and the events interface, which lets the
  // control connect this sink as its event interface; any other IID leaves the out pointer null.
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void** object) override {
    *object = nullptr;
    if (id != IID_IUnknown && id != IID_IDispatch &&
        id != flashhost::win32::kShockwaveFlashEventsId) {
      return E_NOINTERFACE;
    }
    *object = static_cast<IDispatch*>(this);
    AddRef();
    return S_OK;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++references; }
  ULONG STDMETHODCALLTYPE Release() override { return --references; }
  // A count of zero tells callers there is no type information, which is consistent with
  // GetTypeInfo refusing.
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override {
    *count = 0;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* parameters, VARIANT*,
                                   EXCEPINFO*, UINT*) override {
    // DISPPARAMS holds arguments last-first, so index 0 is the last declared argument. Beyond
    // cArgs it yields "(missing)", a null BSTR yields an empty string, and a type other than VT_I4
    // or VT_BSTR is written as its VARTYPE number.
    const auto argument = [&](UINT lastFirst) -> std::wstring {
      if (lastFirst >= parameters->cArgs) return L"(missing)";
      const VARIANTARG& value = parameters->rgvarg[lastFirst];
      if (value.vt == VT_I4) return std::to_wstring(value.lVal);
      if (value.vt == VT_BSTR) return value.bstrVal ? value.bstrVal : L"";
      return L"(type " + std::to_wstring(value.vt) + L")";
    };
    switch (id) {
      case flashhost::win32::kOnReadyStateChange:
        events.push_back(L"ready " + argument(0));
        return S_OK;
      case flashhost::win32::kOnProgress:
        events.push_back(L"progress " + argument(0));
        return S_OK;
      case flashhost::win32::kFSCommand:
        // FSCommand declares command before args, so rgvarg[1] is the command: with arguments
        // ("quit", "now") the event reads "fscommand quit|now".
        events.push_back(L"fscommand " + argument(1) + L"|" + argument(0));
        return S_OK;
      case flashhost::win32::kFlashCall: {
        events.push_back(L"flashcall " + argument(0));
        if (answerFlashCallsOf) {
          // The answer is freed right after SetReturnValue returns, so the object has to copy it
          // if it needs it later.
          BSTR answer = SysAllocString(flashCallAnswer);
          answerFlashCallsOf->SetReturnValue(answer);
          SysFreeString(answer);
        }
        return S_OK;
      }
      default:
        // An unexpected DISPID is recorded before the failure is returned, so a test that compares
        // `events` also catches events it did not expect.
        events.push_back(L"unknown " + std::to_wstring(id));
        return DISP_E_MEMBERNOTFOUND;
    }
  }

  ULONG references = 0;
};

class RecordingSite final : public IOleClientSite, public IOleInPlaceSite {
 public:
  // A null window makes GetWindow fail, which an object that needs a parent window for in-place
  // activation will see.
  explicit RecordingSite(HWND window) : m_window(window) {}

  /// "activate", "show", "deactivate", ... in the order the object asked.
  std::vector<std::string> calls;

  // IOleWindow is answered through the in-place base because IOleInPlaceSite derives from it.
  // IUnknown is answered through the client-site base, so every IUnknown query returns one
  // identity pointer.
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void** object) override {
    *object = nullptr;
    if (id == IID_IUnknown || id == IID_IOleClientSite) {
      *object = static_cast<IOleClientSite*>(this);
    } else if (id == IID_IOleWindow || id == IID_IOleInPlaceSite) {
      *object = static_cast<IOleInPlaceSite*>(this);
    } else {
      return E_NOINTERFACE;
    }
    AddRef();
    return S_OK;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++references; }
  ULONG STDMETHODCALLTYPE Release() override { return --references; }

  // Claims success without saving anything, so an object that asks to be saved carries on.
  HRESULT STDMETHODCALLTYPE SaveObject() override { return S_OK; }
  HRESULT STDMETHODCALLTYPE GetMoniker(DWORD, DWORD, IMoniker** moniker) override {
    *moniker = nullptr;
    return E_NOTIMPL;
  }
  // Having no container, the site returns null with E_NOINTERFACE rather than a half-made
  // container.
  HRESULT STDMETHODCALLTYPE GetContainer(IOleContainer** container) override {
    *container = nullptr;
    return E_NOINTERFACE;
  }
  HRESULT STDMETHODCALLTYPE ShowObject() override {
    calls.push_back("show");
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE OnShowWindow(BOOL) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE RequestNewObjectLayout() override { return E_NOTIMPL; }

  HRESULT STDMETHODCALLTYPE GetWindow(HWND* window) override {
    *window = m_window;
    return m_window ? S_OK : E_FAIL;
  }
  HRESULT STDMETHODCALLTYPE ContextSensitiveHelp(BOOL) override { return S_OK; }
  // Always allows in-place activation, so whether activation happens depends only on the object.
  HRESULT STDMETHODCALLTYPE CanInPlaceActivate() override { return S_OK; }
  HRESULT STDMETHODCALLTYPE OnInPlaceActivate() override {
    calls.push_back("activate");
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE OnUIActivate() override {
    calls.push_back("ui activate");
    return S_OK;
  }
  // No frame or document window is given, so the object gets no frame from the site for menus or
  // borders. The position is a 100 by 100 square at the origin, and the clip rectangle is far
  // larger than any position, so the position is never clipped.
  HRESULT STDMETHODCALLTYPE GetWindowContext(IOleInPlaceFrame** frame,
                                             IOleInPlaceUIWindow** document, LPRECT position,
                                             LPRECT clip, LPOLEINPLACEFRAMEINFO) override {
    *frame = nullptr;
    *document = nullptr;
    SetRect(position, 0, 0, 100, 100);
    SetRect(clip, 0, 0, 32767, 32767);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Scroll(SIZE) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE OnUIDeactivate(BOOL) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE OnInPlaceDeactivate() override {
    calls.push_back("deactivate");
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE DiscardUndoState() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE DeactivateAndUndo() override { return S_OK; }
  HRESULT STDMETHODCALLTYPE OnPosRectChange(LPCRECT) override { return S_OK; }

  ULONG references = 0;

 private:
  HWND m_window;
};

}  // namespace test
