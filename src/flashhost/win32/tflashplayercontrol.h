#pragma once

#include <ocidl.h>
#include <oleidl.h>
#include <windows.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "flashhost/byte_stream.h"
#include "flashhost/error.h"
#include "flashhost/flash_forwards.h"
#include "flashhost/iflashplayercontrolbase.h"
#include "flashhost/win32/com_flash_access.h"
#include "flashhost/win32/shockwave_flash.h"
#include "flashhost/win32/windowed_control.h"

namespace flashhost {
class TContentManager;
class TFlashOCXCodeProvider;
}  // namespace flashhost

namespace flashhost::win32 {

/// The Flash player control on Windows: a windowed control hosting one Flash object that the
/// component's code provider made, as its own OLE container (client site, control site,
/// in-place site and frame, event sink, property notify sink). Once its window is made it
/// activates the object in place and adopts the object's window as its own. Its COM reference
/// count only counts: the control's owner decides its lifetime. Movies from memory go through
/// the content manager. The Flash object's properties and methods are the control's own
/// (FlashForwards), reaching the object through its IShockwaveFlash; a control without an object
/// keeps their values and forwards nothing. GUI thread only (a single-threaded apartment).
class TFlashPlayerControl final : public WindowedControl,
                                  public IOleClientSite,
                                  public IOleControlSite,
                                  public IOleInPlaceSite,
                                  public IOleInPlaceFrame,
                                  public IDispatch,
                                  public IPropertyNotifySink,
                                  public ISimpleFrameSite,
                                  public IFlashPlayerControlBase,
                                  public FlashForwards {
 public:
  using ReadyStateChangeHandler = std::function<void(TFlashPlayerControl&, long newState)>;
  using ProgressHandler = std::function<void(TFlashPlayerControl&, long percentDone)>;
  using FSCommandHandler = std::function<void(TFlashPlayerControl&, const std::wstring& command,
                                              const std::wstring& args)>;
  using FlashCallHandler = std::function<void(TFlashPlayerControl&, const std::wstring& request)>;
  using LoadExternalResourceHandler = std::function<void(
      TFlashPlayerControl&, const std::string& url, std::vector<std::uint8_t>& stream)>;
  using LoadExternalResourceExHandler =
      std::function<void(TFlashPlayerControl&, const std::string& url,
                         std::unique_ptr<TContentProviderStream>& stream, bool& handled)>;
  // The framework's mouse events; x and y in the control's client coordinates.
  using MouseHandler =
      std::function<void(TFlashPlayerControl&, MouseButton button, ShiftState shift, int x, int y)>;
  using MouseMoveHandler =
      std::function<void(TFlashPlayerControl&, ShiftState shift, int x, int y)>;
  using NotifyHandler = std::function<void(TFlashPlayerControl&)>;

  /// A control of 100 × 100 pixels under `parent` (no window yet) with a Flash object of
  /// `codeProvider`, its client site set, sized from the object's extent and its events
  /// connected. A provider that makes no object (or none at all) gives a control without one.
  /// Null with *error when the object refuses the control as its client site or its extent.
  static std::unique_ptr<TFlashPlayerControl> Create(HWND parent,
                                                     TFlashOCXCodeProvider* codeProvider,
                                                     TContentManager& contentManager,
                                                     Error* error = nullptr);
  ~TFlashPlayerControl() override;

  /// Sent by the parent when its font or its colour changed: the control, which follows both,
  /// tells the object its ambient font and colours changed (the framework's
  /// CM_PARENTFONTCHANGED and CM_PARENTCOLORCHANGED).
  static constexpr UINT kParentFontChangedMessage = 0xB000 + 8;
  static constexpr UINT kParentColorChangedMessage = 0xB000 + 9;
  /// Sent by the parent with a key press (wParam the virtual key, lParam the key data) before
  /// it takes the key for dialog navigation: a key the object lists as a keyboard mnemonic goes
  /// to the object instead and the message answers 1 (the framework's CM_DIALOGKEY).
  static constexpr UINT kDialogKeyMessage = 0xB000 + 5;

  /// Told by the parent that the system palette changed (`foreground`: the application is in
  /// the foreground): the object may realize its palette. True when it did.
  bool PaletteChanged(bool foreground);

  /// The hosted object; null when the code provider made none.
  IOleObject* FlashObject() const { return m_object; }
  bool EventsConnected() const { return m_eventsConnected; }
  /// Whether the control is the UI-active one of its top-level window: its object UI-activated
  /// last there. Another control's UI activation UI-deactivates it first.
  bool IsActiveOleControl() const;

  /// The framework's UI activation request: the object is made UI-active with the control's
  /// bounds, unless the control already is the active one of its top-level window.
  void RequestUIActivation();
  /// The framework's UI deactivation request, heeded only by the active control of its
  /// top-level window (or one with no parent): its object leaves UI activation, and the control
  /// stops being the active one even when the object does not say so itself.
  void RequestUIDeactivation();
  /// Told by the multiple-document child window it sits in that the window was activated or
  /// deactivated (the framework's CM_DOCWINDOWACTIVATE). Outside such a window nothing happens;
  /// inside, the object hears it, and on deactivation the shared menu goes away.
  void DocWindowActivated(bool active);

  /// When false, the context-menu key and the right-button press never reach the Flash object,
  /// so its own menu does not open.
  bool StandartMenu = false;
  ReadyStateChangeHandler OnReadyStateChange;
  ProgressHandler OnProgress;
  FSCommandHandler OnFSCommand;
  FlashCallHandler OnFlashCall;
  LoadExternalResourceHandler OnLoadExternalResource;
  LoadExternalResourceExHandler OnLoadExternalResourceEx;
  MouseHandler OnMouseDown;
  MouseHandler OnMouseUp;
  MouseMoveHandler OnMouseMove;
  /// A left-button release inside the control's client area.
  NotifyHandler OnClick;
  NotifyHandler OnDblClick;

  void SetBounds(int left, int top, int width, int height) override;

  // Movies from memory, through the content manager.
  bool PlayLayerStream(std::int32_t layer, ByteStream& stream, Error* error = nullptr);
  bool PlayStream(ByteStream& stream, Error* error = nullptr);
  std::unique_ptr<TContentProviderStream> OpenLayerStream(std::int32_t layer);
  std::unique_ptr<TContentProviderStream> OpenMovieStream();

  // IFlashPlayerControlBase: the content manager's way in.
  HResult PutMovie(const std::string& url) override;
  /// The LoadMovie forward, whose failure this drops (FlashForwards::LoadMovie throws it).
  HResult LoadMovie(std::int32_t layer, const std::string& url) override;
  HResult GetBase(std::string* base) override;
  HResult CallOnLoadExternalResource(const std::string& url,
                                     std::vector<std::uint8_t>* bytes) override;
  HResult CallOnLoadExternalResourceEx(const std::string& url,
                                       std::unique_ptr<TContentProviderStream>* stream,
                                       bool* handled) override;

  // IUnknown
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void** object) override;
  ULONG STDMETHODCALLTYPE AddRef() override;
  ULONG STDMETHODCALLTYPE Release() override;
  // IOleClientSite
  HRESULT STDMETHODCALLTYPE SaveObject() override;
  HRESULT STDMETHODCALLTYPE GetMoniker(DWORD, DWORD, IMoniker** moniker) override;
  HRESULT STDMETHODCALLTYPE GetContainer(IOleContainer** container) override;
  HRESULT STDMETHODCALLTYPE ShowObject() override;
  HRESULT STDMETHODCALLTYPE OnShowWindow(BOOL) override;
  HRESULT STDMETHODCALLTYPE RequestNewObjectLayout() override;
  // IOleControlSite
  HRESULT STDMETHODCALLTYPE OnControlInfoChanged() override;
  HRESULT STDMETHODCALLTYPE LockInPlaceActive(BOOL) override;
  HRESULT STDMETHODCALLTYPE GetExtendedControl(IDispatch** control) override;
  HRESULT STDMETHODCALLTYPE TransformCoords(POINTL* himetric, POINTF* container,
                                            DWORD flags) override;
  HRESULT STDMETHODCALLTYPE TranslateAccelerator(MSG*, DWORD) override;
  HRESULT STDMETHODCALLTYPE OnFocus(BOOL) override;
  HRESULT STDMETHODCALLTYPE ShowPropertyFrame() override;
  // IOleWindow, for the in-place site and the in-place frame alike: the parent window. The
  // frame's is the top-level one; both are the same call in one class, so the site's answer is
  // the parent and the frame's is reached through GetWindowContext's frame info.
  HRESULT STDMETHODCALLTYPE GetWindow(HWND* window) override;
  HRESULT STDMETHODCALLTYPE ContextSensitiveHelp(BOOL) override;
  // IOleInPlaceSite
  HRESULT STDMETHODCALLTYPE CanInPlaceActivate() override;
  HRESULT STDMETHODCALLTYPE OnInPlaceActivate() override;
  HRESULT STDMETHODCALLTYPE OnUIActivate() override;
  HRESULT STDMETHODCALLTYPE GetWindowContext(IOleInPlaceFrame** frame,
                                             IOleInPlaceUIWindow** document, LPRECT position,
                                             LPRECT clip, LPOLEINPLACEFRAMEINFO info) override;
  HRESULT STDMETHODCALLTYPE Scroll(SIZE) override;
  HRESULT STDMETHODCALLTYPE OnUIDeactivate(BOOL) override;
  HRESULT STDMETHODCALLTYPE OnInPlaceDeactivate() override;
  HRESULT STDMETHODCALLTYPE DiscardUndoState() override;
  HRESULT STDMETHODCALLTYPE DeactivateAndUndo() override;
  HRESULT STDMETHODCALLTYPE OnPosRectChange(LPCRECT position) override;
  // IOleInPlaceUIWindow, IOleInPlaceFrame
  HRESULT STDMETHODCALLTYPE GetBorder(LPRECT) override;
  HRESULT STDMETHODCALLTYPE RequestBorderSpace(LPCBORDERWIDTHS) override;
  HRESULT STDMETHODCALLTYPE SetBorderSpace(LPCBORDERWIDTHS) override;
  HRESULT STDMETHODCALLTYPE SetActiveObject(IOleInPlaceActiveObject*, LPCOLESTR) override;
  HRESULT STDMETHODCALLTYPE InsertMenus(HMENU, LPOLEMENUGROUPWIDTHS) override;
  HRESULT STDMETHODCALLTYPE SetMenu(HMENU, HOLEMENU, HWND) override;
  HRESULT STDMETHODCALLTYPE RemoveMenus(HMENU shared) override;
  HRESULT STDMETHODCALLTYPE SetStatusText(LPCOLESTR) override;
  HRESULT STDMETHODCALLTYPE EnableModeless(BOOL) override;
  HRESULT STDMETHODCALLTYPE TranslateAccelerator(LPMSG, WORD) override;
  // IDispatch: ambient properties, and the Flash events under their own id.
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override;
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo** info) override;
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override;
  HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* parameters,
                                   VARIANT* result, EXCEPINFO*, UINT*) override;
  // IPropertyNotifySink
  HRESULT STDMETHODCALLTYPE OnChanged(DISPID) override;
  HRESULT STDMETHODCALLTYPE OnRequestEdit(DISPID) override;
  // ISimpleFrameSite
  HRESULT STDMETHODCALLTYPE PreMessageFilter(HWND, UINT, WPARAM, LPARAM, LRESULT*, DWORD*) override;
  HRESULT STDMETHODCALLTYPE PostMessageFilter(HWND, UINT, WPARAM, LPARAM, LRESULT*, DWORD) override;

 protected:
  bool CreateWnd(Error* error) override;
  void DestroyWnd() override;
  LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  LRESULT DefaultHandler(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  TFlashPlayerControl(HWND parent, TContentManager& contentManager);

  bool Connect(Error* error);
  void Disconnect();
  bool TakeObjectWindow(Error* error);
  // The messages only a control with an object handles; true when handling ends there.
  bool ObjectMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);
  LRESULT MouseMessage(UINT message, WPARAM wParam, LPARAM lParam);
  bool DialogKey(WPARAM key, LPARAM keyData);
  bool CanFocus() const;
  void NotifyAmbientChange(DISPID id);
  void PaintEmpty(HDC givenContext);
  // The top-level window the control sits in: the in-place frame's window. It stands for the
  // framework's form: its active OLE control is a window property of it.
  HWND FrameWindow() const;
  // The menu bar shared with the object's menus: the top-level window's own, none without one.
  HMENU OwnMenu() const;
  bool InMultipleDocumentChild() const;
  void StopBeingActiveControl();

  TContentManager& m_contentManager;
  LONG m_references = 0;
  IOleObject* m_object = nullptr;
  std::unique_ptr<ComFlashAccess> m_access;  // the object's IShockwaveFlash, for the forwards
  DWORD m_miscStatus = 0;
  IOleControl* m_control = nullptr;
  IDispatch* m_dispatch = nullptr;
  IPerPropertyBrowsing* m_propertyBrowsing = nullptr;
  IOleInPlaceObject* m_inPlaceObject = nullptr;
  IOleInPlaceActiveObject* m_inPlaceActiveObject = nullptr;
  DWORD m_propertyNotifyCookie = 0;
  IConnectionPoint* m_eventsPoint = nullptr;
  DWORD m_eventsCookie = 0;
  bool m_eventsConnected = false;
  bool m_connected = false;
};

}  // namespace flashhost::win32
