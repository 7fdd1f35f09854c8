/*
 * Hosts the Flash ActiveX object inside a framework windowed control. The control acts as the
 * object's client site, in-place site and frame, and as the sink for its events. Create gets the
 * object from the code provider, sets the site, takes the object's extent and advises its events.
 * CreateWnd connects the control interfaces, activates the object in place and adopts the window
 * the object makes. Messages pass through WndProc, ObjectMessage and MouseMessage, and
 * DefaultHandler hands them to the object's window procedure. The form's active control and its
 * shared menu are kept as properties of the top-level window, and a control with no object stays a
 * plain window.
 */
#include "flashhost/win32/tflashplayercontrol.h"

#include <olectl.h>

#include <cmath>
#include <cstdio>

#include "flashhost/tcontentmanager.h"
#include "flashhost/tflashocxcodeprovider.h"
#include "flashhost/win32/com_guid.h"
#include "flashhost/win32/win32_text.h"

namespace flashhost::win32 {

namespace {

// Width and height before the object reports an extent, and the whole size of a control that has
// no object.
constexpr int kDefaultSize = 100;
// HIMETRIC units are hundredths of a millimetre, so an inch holds 2540 of them.
constexpr long kHimetricPerInch = 2540;
constexpr LONG kNoClip = 32767;
// The framework's notification copies of key messages (its CN_KEYDOWN ... CN_SYSCHAR), which
// it sends a control before the message itself so that the control may take it as an
// accelerator.
constexpr UINT kKeyNotificationFirst = 0xBD00;
constexpr UINT kKeyNotificationLast = 0xBD09;
// The framework's reflected notifications, renumbered to OLE's reflected range (OCM__BASE).
constexpr UINT kReflectedFirst = 0xBC00;
constexpr UINT kReflectedLast = 0xBFFF;
// Subtracting this moves 0xBC00 + n to 0x2000 + n, the OCM__BASE range of OLE's reflected
// messages.
constexpr UINT kReflectedToOle = 0x9C00;
// The point the framework puts in the message record it offers as an accelerator.
constexpr LONG kAcceleratorPoint = 0x115DE1F1;

// The standard ambient property dispatch ids that the object asks of its site through Invoke.
constexpr DISPID kAmbientBackColor = -701;
constexpr DISPID kAmbientDisplayName = -702;
constexpr DISPID kAmbientFont = -703;
constexpr DISPID kAmbientForeColor = -704;
constexpr DISPID kAmbientLocale = -705;
constexpr DISPID kAmbientMessageReflect = -706;
constexpr DISPID kAmbientUserMode = -709;
constexpr DISPID kAmbientUIDead = -710;
constexpr DISPID kAmbientShowGrabHandles = -711;
constexpr DISPID kAmbientShowHatching = -712;
constexpr DISPID kAmbientAutoClip = -714;
constexpr DISPID kAmbientSupportsMnemonics = -715;

// The window property of a top-level window naming its UI-active player control: what the
// framework keeps as the form's active OLE control.
constexpr wchar_t kActiveControlProperty[] = L"VornActiveOleControl";
// The window property of a top-level window showing a menu shared with an object: its own menu,
// which it shows again when the sharing ends.
constexpr wchar_t kOwnMenuProperty[] = L"VornOwnMenu";
// The menu groups that are the container's in a shared menu (file, container, window); the
// object fills the others.
constexpr int kContainerMenuGroups[] = {0, 2, 4};

// Appends a copy of item `position` of `from` to `to`; a submenu is shared, not copied.
bool AppendMenuItemCopy(HMENU from, UINT position, HMENU to) {
  MENUITEMINFOW item{};
  item.cbSize = sizeof item;
  item.fMask =
      MIIM_FTYPE | MIIM_STATE | MIIM_ID | MIIM_SUBMENU | MIIM_STRING | MIIM_DATA | MIIM_BITMAP;
  if (!GetMenuItemInfoW(from, position, TRUE, &item)) return false;
  // The first call returns the text length in cch. The buffer gets one more character for the
  // terminating zero before the second call fills it.
  std::wstring text(item.cch + 1, L'\0');
  item.dwTypeData = text.data();
  item.cch = static_cast<UINT>(text.size());
  if (!GetMenuItemInfoW(from, position, TRUE, &item)) return false;
  // Inserting at the current item count puts the copy last.
  return InsertMenuItemW(to, static_cast<UINT>(GetMenuItemCount(to)), TRUE, &item);
}

// The screen's pixels per inch along LOGPIXELSX or LOGPIXELSY. The value falls back to 96 when the
// query gives nothing, so the divisions below never divide by zero.
int PixelsPerInch(int axis) {
  const HDC screen = GetDC(nullptr);
  const int pixels = GetDeviceCaps(screen, axis);
  ReleaseDC(nullptr, screen);
  return pixels > 0 ? pixels : 96;
}

// The product is taken in 64 bits before dividing. At 96 pixels per inch, 100 pixels become 100 *
// 2540 / 96 = 2645 HIMETRIC, rounded toward zero.
long PixelsToHimetric(long pixels, int axis) {
  return static_cast<long>(static_cast<long long>(pixels) * kHimetricPerInch / PixelsPerInch(axis));
}
// The inverse conversion: 2645 HIMETRIC at 96 pixels per inch gives 2645 * 96 / 2540 = 99 pixels,
// so a round trip can lose a pixel.
long HimetricToPixels(long himetric, int axis) {
  return static_cast<long>(static_cast<long long>(himetric) * PixelsPerInch(axis) /
                           kHimetricPerInch);
}

std::string HresultText(HRESULT code) {
  char text[16];
  // The code is printed unsigned, so a failure shows its high bit; E_FAIL, for example, prints as
  // 0x80004005.
  std::snprintf(text, sizeof text, "0x%08lX", static_cast<unsigned long>(code));
  return text;
}

bool OleError(Error* error, const std::string& what, HRESULT code) {
  return Error::Set(error, what + ": OLE error " + HresultText(code));
}

// The dispatch argument `lastFirst` (arguments arrive last-first) as a number or text.
long IntegerArgument(const DISPPARAMS* parameters, UINT lastFirst) {
  // A missing argument reads as 0, and so does one that does not convert to a 32-bit integer.
  if (!parameters || lastFirst >= parameters->cArgs) return 0;
  VARIANT value;
  VariantInit(&value);
  long number = 0;
  // VariantChangeType converts text such as "42" as well as numbers and leaves the source argument
  // untouched.
  if (VariantChangeType(&value, &parameters->rgvarg[lastFirst], 0, VT_I4) == S_OK) {
    number = value.lVal;
  }
  VariantClear(&value);
  return number;
}
std::wstring TextArgument(const DISPPARAMS* parameters, UINT lastFirst) {
  // A missing argument, a failed conversion and a null BSTR all give empty text. SysStringLen
  // supplies the length, so embedded zeros are kept.
  if (!parameters || lastFirst >= parameters->cArgs) return {};
  VARIANT value;
  VariantInit(&value);
  std::wstring text;
  if (VariantChangeType(&value, &parameters->rgvarg[lastFirst], 0, VT_BSTR) == S_OK &&
      value.bstrVal) {
    text.assign(value.bstrVal, SysStringLen(value.bstrVal));
  }
  VariantClear(&value);
  return text;
}

void SetBoolean(VARIANT* result, bool value) {
  result->vt = VT_BOOL;
  result->boolVal = value ? VARIANT_TRUE : VARIANT_FALSE;
}

}  // namespace

// Returns a working empty control when there is no provider or no object. It returns nullptr, with
// error set, only when the object refuses the client site or its extent. A failure to connect the
// events is ignored.
std::unique_ptr<TFlashPlayerControl> TFlashPlayerControl::Create(
    HWND parent, TFlashOCXCodeProvider* codeProvider, TContentManager& contentManager,
    Error* error) {
  std::unique_ptr<TFlashPlayerControl> control(new TFlashPlayerControl(parent, contentManager));
  // The control gets a size first, so it has bounds even if the object never reports an extent.
  control->WindowedControl::SetBounds(0, 0, kDefaultSize, kDefaultSize);
  void* object = nullptr;
  if (!codeProvider || codeProvider->CreateInstance(kOleObjectId, &object) != kSOk || !object) {
    return control;  // an empty window for its whole life
  }
  control->m_object = static_cast<IOleObject*>(object);
  IShockwaveFlash* flash = nullptr;
  if (control->m_object->QueryInterface(kShockwaveFlashId, reinterpret_cast<void**>(&flash)) ==
          S_OK &&
      flash) {
    control->m_access = std::make_unique<ComFlashAccess>(flash);
    flash->Release();
    TFlashPlayerControl* self = control.get();
    // The lambda captures the control pointer and reads m_access on each call. The destructor
    // clears the lambda with SetFlashObject({}) before it resets m_access.
    control->SetFlashObject([self](IFlashObjectAccess** access) {
      *access = self->m_access.get();
      return kSOk;
    });
  }
  // The client site is set before the extent is read and before the events are advised.
  HRESULT result = control->m_object->SetClientSite(control.get());
  if (result != S_OK) {
    OleError(error, "setting the Flash object's client site", result);
    return nullptr;
  }
  // Resizes the control to the object's extent, converted from HIMETRIC to pixels.
  result = control->RequestNewObjectLayout();
  if (result != S_OK) {
    OleError(error, "asking the Flash object's extent", result);
    return nullptr;
  }
  IConnectionPointContainer* container = nullptr;
  if (control->m_object->QueryInterface(IID_IConnectionPointContainer,
                                        reinterpret_cast<void**>(&container)) == S_OK) {
    // The control's IDispatch becomes the events sink, and Invoke tells Flash events apart from
    // ambient property requests.
    if (container->FindConnectionPoint(kShockwaveFlashEventsId, &control->m_eventsPoint) == S_OK &&
        control->m_eventsPoint->Advise(static_cast<IDispatch*>(control.get()),
                                       &control->m_eventsCookie) == S_OK) {
      // Only a successful Advise sets this flag, so the destructor unadvises only a live
      // connection; m_eventsPoint is released on its own.
      control->m_eventsConnected = true;
    }
    container->Release();
  }
  return control;
}

TFlashPlayerControl::TFlashPlayerControl(HWND parent, TContentManager& contentManager)
    : WindowedControl(parent), m_contentManager(contentManager) {}

TFlashPlayerControl::~TFlashPlayerControl() {
  // The content manager forgets the control before anything else is taken down.
  m_contentManager.UnregisterControl(this);
  if (m_eventsConnected) m_eventsPoint->Unadvise(m_eventsCookie);
  if (m_eventsPoint) m_eventsPoint->Release();
  // The object's menus go with it: its top-level window must not keep showing them.
  if (IsActiveOleControl()) SetMenu(nullptr, nullptr, nullptr);
  StopBeingActiveControl();
  if (m_object) {
    // The object is closed while its site and interfaces are still connected. Then those
    // interfaces are released and the site is detached. The access callback is cleared before the
    // m_access it returns is destroyed, and the object is released last.
    m_object->Close(OLECLOSE_NOSAVE);
    Disconnect();
    m_object->SetClientSite(nullptr);
    SetFlashObject({});
    m_access.reset();
    m_object->Release();
    m_object = nullptr;
  }
  // The object is gone: what is left of its window (if anything) is no longer ours.
  if (AdoptedProcedure()) ReleaseAdoptedWindow();
  DestroyHandle();
}

// --- window --------------------------------------------------------------------------------

bool TFlashPlayerControl::CreateWnd(Error* error) {
  // With no object the control is an ordinary framework window.
  if (!m_object) return WindowedControl::CreateWnd(error);
  if (!Connect(error)) return false;
  RECT bounds = Bounds();
  // In-place activation makes the object call OnInPlaceActivate, which fills m_inPlaceObject. The
  // test below depends on that pointer, and the returned code only goes into the message.
  const HRESULT result =
      m_object->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr, this, 0, Parent(), &bounds);
  if (!m_inPlaceObject) {
    return Error::Set(error, "OLE control activation failed: OLE error " + HresultText(result));
  }
  if (!TakeObjectWindow(error)) return false;
  // The object may show its window when it activates; a control that is meant to be hidden hides
  // it again.
  if (!Visible() && IsWindowVisible(Handle())) ShowWindow(Handle(), SW_HIDE);
  return true;
}

void TFlashPlayerControl::DestroyWnd() {
  if (!m_object) {
    WindowedControl::DestroyWnd();
    return;
  }
  // The object owns its window: give it back and let the object close it.
  ReleaseAdoptedWindow();
  m_object->Close(OLECLOSE_NOSAVE);
  ForgetWindow();
}

bool TFlashPlayerControl::Connect(Error* error) {
  // Connecting twice does nothing: m_connected stays true until Disconnect.
  if (m_connected) return true;
  IOleClientSite* site = nullptr;
  // If the object already has a site, that site is only released again; if it has none, it gets
  // this control.
  if (m_object->GetClientSite(&site) != S_OK || !site) {
    m_object->SetClientSite(this);
  }
  if (site) site->Release();
  // IOleControl and IDispatch are required. IPerPropertyBrowsing and property notifications are
  // optional, and failures to get them are ignored.
  HRESULT result = m_object->QueryInterface(IID_IOleControl, reinterpret_cast<void**>(&m_control));
  if (result == S_OK) {
    result = m_object->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&m_dispatch));
  }
  if (result != S_OK) {
    // Disconnect releases whichever of the two interfaces was obtained.
    Disconnect();
    return OleError(error, "connecting the Flash object", result);
  }
  m_object->QueryInterface(IID_IPerPropertyBrowsing, reinterpret_cast<void**>(&m_propertyBrowsing));
  IConnectionPointContainer* container = nullptr;
  if (m_object->QueryInterface(IID_IConnectionPointContainer,
                               reinterpret_cast<void**>(&container)) == S_OK) {
    IConnectionPoint* point = nullptr;
    if (container->FindConnectionPoint(IID_IPropertyNotifySink, &point) == S_OK) {
      point->Advise(static_cast<IPropertyNotifySink*>(this), &m_propertyNotifyCookie);
      point->Release();
    }
    container->Release();
  }
  m_connected = true;
  // DISPID_UNKNOWN tells the object that any ambient property may have changed, so it reads them
  // again through Invoke.
  m_control->OnAmbientPropertyChange(DISPID_UNKNOWN);
  RequestNewObjectLayout();
  return true;
}

void TFlashPlayerControl::Disconnect() {
  // A cookie of 0 means no Advise succeeded. The connection point is not kept, so it is looked up
  // again here.
  if (m_propertyNotifyCookie) {
    IConnectionPointContainer* container = nullptr;
    if (m_object->QueryInterface(IID_IConnectionPointContainer,
                                 reinterpret_cast<void**>(&container)) == S_OK) {
      IConnectionPoint* point = nullptr;
      if (container->FindConnectionPoint(IID_IPropertyNotifySink, &point) == S_OK) {
        point->Unadvise(m_propertyNotifyCookie);
        point->Release();
      }
      container->Release();
    }
    m_propertyNotifyCookie = 0;
  }
  if (m_control) m_control->Release();
  if (m_dispatch) m_dispatch->Release();
  if (m_propertyBrowsing) m_propertyBrowsing->Release();
  m_control = nullptr;
  m_dispatch = nullptr;
  m_propertyBrowsing = nullptr;
  m_connected = false;
}

bool TFlashPlayerControl::TakeObjectWindow(Error* error) {
  // There is nothing to adopt before in-place activation, and a handle already held is kept, so
  // both ShowObject and CreateWnd can call this.
  if (!m_inPlaceObject || HandleAllocated()) return true;
  HWND window = nullptr;
  if (m_inPlaceObject->GetWindow(&window) != S_OK || !window) {
    return Error::Set(error, "Could not obtain OLE control window handle");
  }
  AdoptWindow(window);
  return true;
}

LRESULT TFlashPlayerControl::WndProc(UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT result = 0;
  // With an object, ObjectMessage sees each message first and may consume it with its own result.
  if (m_object && ObjectMessage(message, wParam, lParam, &result)) return result;
  switch (message) {
    case WM_PAINT:
      // Painting and erasing go to the object's window procedure when there is an object; only an
      // empty control paints itself.
      if (m_object) break;
      PaintEmpty(reinterpret_cast<HDC>(wParam));
      return 0;
    case WM_ERASEBKGND:
      if (m_object) break;
      return 1;  // the paint fills it all
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDBLCLK:
    case WM_MOUSEMOVE:
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
    case WM_MBUTTONUP:
      // Every mouse message goes to MouseMessage, which passes it on to the object as well.
      return MouseMessage(message, wParam, lParam);
    default:
      break;
  }
  return WindowedControl::WndProc(message, wParam, lParam);
}

bool TFlashPlayerControl::ObjectMessage(UINT message, WPARAM wParam, LPARAM lParam,
                                        LRESULT* result) {
  switch (message) {
    case WM_KEYDOWN:
      // When StandartMenu is false, the context-menu key is consumed with result 0 and never
      // reaches the object.
      return wParam == VK_APPS && !StandartMenu;
    case WM_RBUTTONUP:
      // When a popup menu is set, the right-button release opens it at the click point and does
      // not reach the object.
      if (!PopupMenu()) return false;
      {
        // The casts through short keep negative client coordinates negative.
        POINT point{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
        ClientToScreen(Handle(), &point);
        TrackPopupMenu(PopupMenu(), TPM_LEFTALIGN | TPM_RIGHTBUTTON, point.x, point.y, 0, Handle(),
                       nullptr);
      }
      return true;
    case kParentFontChangedMessage:
      // The font and foreground colour are renewed only when the control follows its parent's
      // font; the message is consumed either way.
      if (ParentFont()) {
        NotifyAmbientChange(kAmbientFont);
        NotifyAmbientChange(kAmbientForeColor);
      }
      return true;
    case kParentColorChangedMessage:
      if (ParentColor()) NotifyAmbientChange(kAmbientBackColor);
      return true;
    case kDialogKeyMessage:
      // A result of 1 tells the framework the key was taken as a mnemonic; otherwise the message
      // goes on to normal handling.
      if (!DialogKey(wParam, lParam)) return false;
      *result = 1;
      return true;
    default:
      // A key notification 0xBD00 + n becomes WM_KEYFIRST + n (0xBD00 becomes WM_KEYDOWN) and is
      // offered to the in-place active object as an accelerator.
      if (message >= kKeyNotificationFirst && message <= kKeyNotificationLast &&
          m_inPlaceActiveObject) {
        MSG record{Handle(),
                   message - kKeyNotificationFirst + WM_KEYFIRST,
                   wParam,
                   lParam,
                   static_cast<DWORD>(GetMessageTime()),
                   {kAcceleratorPoint, kAcceleratorPoint}};
        // Only S_OK consumes the key; any other reply lets the message go on.
        if (m_inPlaceActiveObject->TranslateAccelerator(&record) == S_OK) {
          *result = 1;
          return true;
        }
      }
      return false;
  }
}

// The framework's mouse handling: its default handling (the object's window, when there is
// one) and the control's mouse events, the mouse captured while the left button is down.
LRESULT TFlashPlayerControl::MouseMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  const int x = static_cast<short>(LOWORD(lParam));
  const int y = static_cast<short>(HIWORD(lParam));
  const ShiftState shift = KeysToShiftState(wParam);
  // A button-down event carries the message's shift state plus kDoubleClick when it comes from a
  // double click.
  const auto mouseDown = [&](MouseButton button, ShiftState extra) {
    if (OnMouseDown) OnMouseDown(*this, button, shift | extra, x, y);
  };
  const auto mouseUp = [&](MouseButton button) {
    if (OnMouseUp) OnMouseUp(*this, button, shift, x, y);
  };
  LRESULT result = 0;
  switch (message) {
    case WM_LBUTTONDOWN: {
      // Another window's mode (a drag, an open list) ends when the control is clicked.
      const HWND captured = GetCapture();
      if (captured && captured != Handle()) SendMessageW(captured, WM_CANCELMODE, 0, 0);
      result = DefaultHandler(message, wParam, lParam);
      // The object sees the press first. Then, when CapturesMouse is set, the control takes the
      // capture so the release still arrives outside the window. OnMouseDown fires last.
      if (CapturesMouse() && Handle()) SetCapture(Handle());
      mouseDown(MouseButton::Left, 0);
      break;
    }
    case WM_RBUTTONDOWN:
      // Without the standard menu the object never sees the press that would open its own.
      if (StandartMenu) result = DefaultHandler(message, wParam, lParam);
      mouseDown(MouseButton::Right, 0);
      break;
    case WM_MBUTTONDOWN:
      // The middle button's event fires before the object handles the press, unlike the other
      // buttons.
      mouseDown(MouseButton::Middle, 0);
      result = DefaultHandler(message, wParam, lParam);
      break;
    case WM_LBUTTONDBLCLK:
      result = DefaultHandler(message, wParam, lParam);
      if (CapturesMouse() && Handle()) SetCapture(Handle());
      // OnDblClick fires before the down event that carries kDoubleClick.
      if (OnDblClick) OnDblClick(*this);
      mouseDown(MouseButton::Left, kDoubleClick);
      break;
    case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDBLCLK:
      result = DefaultHandler(message, wParam, lParam);
      mouseDown(message == WM_RBUTTONDBLCLK ? MouseButton::Right : MouseButton::Middle,
                kDoubleClick);
      break;
    case WM_MOUSEMOVE:
      result = DefaultHandler(message, wParam, lParam);
      if (OnMouseMove) OnMouseMove(*this, shift, x, y);
      break;
    case WM_LBUTTONUP: {
      result = DefaultHandler(message, wParam, lParam);
      // The capture is released only if this window holds it, so a capture taken by another window
      // in between is left alone.
      if (Handle() && GetCapture() == Handle()) ReleaseCapture();
      RECT client{};
      if (Handle()) GetClientRect(Handle(), &client);
      // OnClick fires only when the button is released inside the client area, while OnMouseUp
      // always fires.
      if (OnClick && PtInRect(&client, POINT{x, y})) OnClick(*this);
      mouseUp(MouseButton::Left);
      break;
    }
    case WM_RBUTTONUP:
    case WM_MBUTTONUP:
      result = DefaultHandler(message, wParam, lParam);
      mouseUp(message == WM_RBUTTONUP ? MouseButton::Right : MouseButton::Middle);
      break;
    default:
      return DefaultHandler(message, wParam, lParam);
  }
  return result;
}

// A key the object lists among its keyboard mnemonics is the object's.
bool TFlashPlayerControl::DialogKey(WPARAM key, LPARAM keyData) {
  // A control that is hidden, disabled or lacks IOleControl never takes mnemonics.
  if (!m_control || !CanFocus()) return false;
  CONTROLINFO info{};
  info.cb = sizeof info;
  // The object lists its mnemonics in an accelerator table; an empty table has nothing to match.
  if (m_control->GetControlInfo(&info) != S_OK || info.cAccel == 0 || !info.hAccel) return false;
  MSG record{};
  record.hwnd = Handle();
  record.message = WM_KEYDOWN;
  record.wParam = key;
  record.lParam = keyData;
  WORD command = 0;
  // The key is matched against that table as a WM_KEYDOWN; only a match calls OnMnemonic and
  // consumes the key.
  if (!IsAccelerator(info.hAccel, info.cAccel, &record, &command)) return false;
  m_control->OnMnemonic(&record);
  return true;
}

// Whether the control could take the focus: its window and every one above it shown and
// enabled.
bool TFlashPlayerControl::CanFocus() const {
  if (!Handle() || !IsWindowVisible(Handle())) return false;
  // Walks up to the top-level window; any disabled window on the way blocks the focus.
  for (HWND window = Handle(); window; window = GetParent(window)) {
    if (!IsWindowEnabled(window)) return false;
  }
  return true;
}

bool TFlashPlayerControl::PaletteChanged(bool foreground) {
  if (!m_object || !foreground || !HandleAllocated()) return false;
  // The object's window procedure answers WM_QUERYNEWPALETTE; a non-zero reply means it realized a
  // palette.
  return DefaultHandler(WM_QUERYNEWPALETTE, 0, 0) != 0;
}

LRESULT TFlashPlayerControl::DefaultHandler(UINT message, WPARAM wParam, LPARAM lParam) {
  // The framework's default applies when there is no object, no window or no adopted window
  // procedure.
  if (!m_object || !HandleAllocated() || !AdoptedProcedure()) {
    return WindowedControl::DefaultHandler(message, wParam, lParam);
  }
  // WM_SIZE is not passed on. Instead the object is activated in place again with the control's
  // current bounds.
  if (message == WM_SIZE) {
    RECT bounds = Bounds();
    m_object->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr, this, 0, Parent(), &bounds);
    return 0;
  }
  // A reflected notification moves down into OLE's range: 0xBC4E becomes 0x204E, OCM_NOTIFY.
  if (message >= kReflectedFirst && message <= kReflectedLast) message -= kReflectedToOle;
  return CallWindowProcW(AdoptedProcedure(), Handle(), message, wParam, lParam);
}

void TFlashPlayerControl::PaintEmpty(HDC givenContext) {
  PAINTSTRUCT paint{};
  // A device context passed in wParam is painted directly and not ended; otherwise the paint runs
  // between BeginPaint and EndPaint.
  const HDC context = givenContext ? givenContext : BeginPaint(Handle(), &paint);
  RECT client;
  GetClientRect(Handle(), &client);
  FillRect(context, &client, GetSysColorBrush(COLOR_WINDOW));
  if (!givenContext) EndPaint(Handle(), &paint);
}

void TFlashPlayerControl::NotifyAmbientChange(DISPID id) {
  if (m_control) m_control->OnAmbientPropertyChange(id);
}

HWND TFlashPlayerControl::FrameWindow() const {
  const HWND parent = Parent();
  if (!parent) return nullptr;
  // The top-level window holds the properties shared by the form's controls; the parent is used
  // when GA_ROOT gives nothing.
  const HWND root = GetAncestor(parent, GA_ROOT);
  return root ? root : parent;
}

HMENU TFlashPlayerControl::OwnMenu() const {
  const HWND frame = FrameWindow();
  if (!frame) return nullptr;
  // While a shared menu is shown, the own menu is kept in the property; otherwise the window's
  // current menu is the own menu.
  const auto kept = static_cast<HMENU>(GetPropW(frame, kOwnMenuProperty));
  return kept ? kept : GetMenu(frame);
}

// A multiple-document child window is the form here: one with WS_EX_MDICHILD around the control.
bool TFlashPlayerControl::InMultipleDocumentChild() const {
  for (HWND window = Parent(); window; window = GetAncestor(window, GA_PARENT)) {
    if (GetWindowLongPtrW(window, GWL_EXSTYLE) & WS_EX_MDICHILD) return true;
  }
  return false;
}

void TFlashPlayerControl::RequestUIActivation() {
  // The verb is skipped when the control is already the form's active control.
  if (!m_object || IsActiveOleControl()) return;
  RECT bounds = Bounds();
  m_object->DoVerb(OLEIVERB_UIACTIVATE, nullptr, static_cast<IOleClientSite*>(this), 0, Parent(),
                   &bounds);
}

void TFlashPlayerControl::RequestUIDeactivation() {
  const HWND frame = FrameWindow();
  // With a frame, only the active control deactivates; without a frame it always tries.
  if (frame && !IsActiveOleControl()) return;
  if (m_inPlaceObject) m_inPlaceObject->UIDeactivate();
  // If the property still names this control after the object's UIDeactivate, the site's own
  // clean-up runs here directly.
  if (IsActiveOleControl()) OnUIDeactivate(FALSE);
}

void TFlashPlayerControl::DocWindowActivated(bool active) {
  // Only inside a multiple-document child is the document window's activation passed to the
  // object, and deactivation drops the shared menu.
  if (!m_inPlaceActiveObject || !InMultipleDocumentChild()) return;
  m_inPlaceActiveObject->OnDocWindowActivate(active);
  if (!active) SetMenu(nullptr, nullptr, nullptr);
}

// --- sizing --------------------------------------------------------------------------------

void TFlashPlayerControl::SetBounds(int left, int top, int width, int height) {
  // The object is asked for a new extent only when a dimension changes from a positive size, so
  // the first sizing from 0 is not sent. If the object refuses, the old size is kept but the
  // position still moves.
  if (m_object && ((width != Width() && Width() > 0) || (height != Height() && Height() > 0))) {
    SIZEL extent{PixelsToHimetric(width, LOGPIXELSX), PixelsToHimetric(height, LOGPIXELSY)};
    if (m_object->SetExtent(DVASPECT_CONTENT, &extent) != S_OK) {
      width = Width();
      height = Height();
    }
  }
  WindowedControl::SetBounds(left, top, width, height);
}

HRESULT TFlashPlayerControl::RequestNewObjectLayout() {
  SIZEL extent{};
  // Without an object the result is E_FAIL and the bounds stay as they are.
  const HRESULT result = m_object ? m_object->GetExtent(DVASPECT_CONTENT, &extent) : E_FAIL;
  if (result == S_OK) {
    const RECT bounds = Bounds();
    // The position is kept and the size taken from the object: 2645 by 2645 HIMETRIC at 96 pixels
    // per inch becomes 99 by 99 pixels.
    WindowedControl::SetBounds(bounds.left, bounds.top, HimetricToPixels(extent.cx, LOGPIXELSX),
                               HimetricToPixels(extent.cy, LOGPIXELSY));
  }
  return result;
}

// --- movies and the content manager ------------------------------------------------------------

HResult TFlashPlayerControl::PutMovie(const std::string& url) {
  SetMovie(url);
  return kSOk;
}

HResult TFlashPlayerControl::LoadMovie(std::int32_t layer, const std::string& url) {
  try {
    // Any Error the load raises is swallowed, and kSOk is reported anyway.
    FlashForwards::LoadMovie(layer, url);
  } catch (const Error&) {
    // The content manager asked for a load the object refused: nothing more to do about it.
  }
  return kSOk;
}

HResult TFlashPlayerControl::GetBase(std::string* base) {
  if (base) *base = Base();
  return kSOk;
}

HResult TFlashPlayerControl::CallOnLoadExternalResource(const std::string& url,
                                                        std::vector<std::uint8_t>* bytes) {
  // kSFalse tells the caller that no handler is set. With a handler, bytes must not be null,
  // because the handler fills it in place.
  if (!OnLoadExternalResource) return kSFalse;
  OnLoadExternalResource(*this, url, *bytes);
  return kSOk;
}

HResult TFlashPlayerControl::CallOnLoadExternalResourceEx(
    const std::string& url, std::unique_ptr<TContentProviderStream>* stream, bool* handled) {
  if (!OnLoadExternalResourceEx) return kSFalse;
  OnLoadExternalResourceEx(*this, url, *stream, *handled);
  return kSOk;
}

bool TFlashPlayerControl::PlayLayerStream(std::int32_t layer, ByteStream& stream, Error* error) {
  // true with a layer loads into that layer; false with -1 is the main movie.
  return m_contentManager.LoadMovieFromStream(*this, true, layer, stream, error);
}
bool TFlashPlayerControl::PlayStream(ByteStream& stream, Error* error) {
  return m_contentManager.LoadMovieFromStream(*this, false, -1, stream, error);
}
std::unique_ptr<TContentProviderStream> TFlashPlayerControl::OpenLayerStream(std::int32_t layer) {
  return m_contentManager.CreateMovieStream(*this, true, layer);
}
std::unique_ptr<TContentProviderStream> TFlashPlayerControl::OpenMovieStream() {
  return m_contentManager.CreateMovieStream(*this, false, -1);
}

// --- IUnknown ----------------------------------------------------------------------------------

HRESULT TFlashPlayerControl::QueryInterface(REFIID id, void** object) {
  if (!object) return E_POINTER;
  *object = nullptr;
  // One object serves every interface. Each id is cast to the matching base, so the caller gets
  // that base's vtable. IUnknown always comes through the IOleClientSite base, so identity
  // comparisons see one pointer. The events interface id gets IDispatch, because the object calls
  // the sink through Invoke.
  if (id == IID_IUnknown || id == IID_IOleClientSite) {
    *object = static_cast<IOleClientSite*>(this);
  } else if (id == IID_IOleControlSite) {
    *object = static_cast<IOleControlSite*>(this);
  } else if (id == IID_IOleInPlaceSite) {
    *object = static_cast<IOleInPlaceSite*>(this);
  } else if (id == IID_IOleInPlaceFrame || id == IID_IOleInPlaceUIWindow || id == IID_IOleWindow) {
    *object = static_cast<IOleInPlaceFrame*>(this);
  } else if (id == IID_IDispatch || id == kShockwaveFlashEventsId) {
    *object = static_cast<IDispatch*>(this);
  } else if (id == IID_IPropertyNotifySink) {
    *object = static_cast<IPropertyNotifySink*>(this);
  } else if (id == IID_ISimpleFrameSite) {
    *object = static_cast<ISimpleFrameSite*>(this);
  } else {
    return E_NOINTERFACE;
  }
  AddRef();
  return S_OK;
}

// Release never deletes the control; its life belongs to the holder of the unique_ptr that Create
// returns.
ULONG TFlashPlayerControl::AddRef() { return static_cast<ULONG>(++m_references); }
ULONG TFlashPlayerControl::Release() { return static_cast<ULONG>(--m_references); }

// --- IOleClientSite ----------------------------------------------------------------------------

HRESULT TFlashPlayerControl::SaveObject() { return S_OK; }
HRESULT TFlashPlayerControl::GetMoniker(DWORD, DWORD, IMoniker** moniker) {
  if (moniker) *moniker = nullptr;
  return E_NOTIMPL;
}
HRESULT TFlashPlayerControl::GetContainer(IOleContainer** container) {
  if (container) *container = nullptr;
  return E_NOINTERFACE;
}
HRESULT TFlashPlayerControl::ShowObject() {
  // The object asks to be shown, and the control adopts the object's window if it has not done so
  // yet.
  TakeObjectWindow(nullptr);
  return S_OK;
}
HRESULT TFlashPlayerControl::OnShowWindow(BOOL) { return S_OK; }

// --- IOleControlSite ---------------------------------------------------------------------------

HRESULT TFlashPlayerControl::OnControlInfoChanged() { return E_NOTIMPL; }
HRESULT TFlashPlayerControl::LockInPlaceActive(BOOL) { return E_NOTIMPL; }
HRESULT TFlashPlayerControl::GetExtendedControl(IDispatch** control) {
  if (control) *control = nullptr;
  return E_NOTIMPL;
}
HRESULT TFlashPlayerControl::TransformCoords(POINTL* himetric, POINTF* container, DWORD flags) {
  if (!himetric || !container) return E_POINTER;
  const int x = PixelsPerInch(LOGPIXELSX);
  const int y = PixelsPerInch(LOGPIXELSY);
  if (flags & XFORMCOORDS_HIMETRICTOCONTAINER) {
    container->x = static_cast<float>(himetric->x) * x / kHimetricPerInch;
    container->y = static_cast<float>(himetric->y) * y / kHimetricPerInch;
  } else {
    himetric->x = std::lround(container->x * kHimetricPerInch / x);
    himetric->y = std::lround(container->y * kHimetricPerInch / y);
  }
  return S_OK;
}
HRESULT TFlashPlayerControl::TranslateAccelerator(MSG*, DWORD) { return E_NOTIMPL; }
HRESULT TFlashPlayerControl::OnFocus(BOOL) { return E_NOTIMPL; }
HRESULT TFlashPlayerControl::ShowPropertyFrame() { return E_NOTIMPL; }

// --- IOleWindow, IOleInPlaceSite ---------------------------------------------------------------

HRESULT TFlashPlayerControl::GetWindow(HWND* window) {
  if (!window) return E_POINTER;
  *window = Parent();
  return *window ? S_OK : E_FAIL;
}
HRESULT TFlashPlayerControl::ContextSensitiveHelp(BOOL) { return S_OK; }
HRESULT TFlashPlayerControl::CanInPlaceActivate() { return S_OK; }
HRESULT TFlashPlayerControl::OnInPlaceActivate() {
  if (!m_inPlaceObject) {
    // Each interface is queried only while its pointer is null, and OnInPlaceDeactivate clears
    // both. A failed query leaves the pointer null, which CreateWnd reports as a failed
    // activation.
    m_object->QueryInterface(IID_IOleInPlaceObject, reinterpret_cast<void**>(&m_inPlaceObject));
  }
  if (!m_inPlaceActiveObject) {
    m_object->QueryInterface(IID_IOleInPlaceActiveObject,
                             reinterpret_cast<void**>(&m_inPlaceActiveObject));
  }
  return S_OK;
}
HRESULT TFlashPlayerControl::OnUIActivate() {
  const HWND frame = FrameWindow();
  if (!frame) return S_OK;
  // The frame's property names the form's active control. A different control is UI-deactivated
  // before this one takes its place.
  auto* active = static_cast<TFlashPlayerControl*>(GetPropW(frame, kActiveControlProperty));
  if (active != this) {
    if (active && active->m_inPlaceObject) active->m_inPlaceObject->UIDeactivate();
    SetPropW(frame, kActiveControlProperty, this);
  }
  return S_OK;
}

bool TFlashPlayerControl::IsActiveOleControl() const {
  const HWND frame = FrameWindow();
  return frame && GetPropW(frame, kActiveControlProperty) == this;
}

void TFlashPlayerControl::StopBeingActiveControl() {
  if (IsActiveOleControl()) RemovePropW(FrameWindow(), kActiveControlProperty);
}
HRESULT TFlashPlayerControl::GetWindowContext(IOleInPlaceFrame** frame,
                                              IOleInPlaceUIWindow** document, LPRECT position,
                                              LPRECT clip, LPOLEINPLACEFRAMEINFO info) {
  if (!frame || !document || !position || !clip || !info) return E_POINTER;
  *frame = static_cast<IOleInPlaceFrame*>(this);
  // The frame pointer returned to the object gets its own reference. No document window is
  // offered.
  AddRef();
  *document = nullptr;
  *position = Bounds();
  // The clip runs from 0 to 32767 on both axes, the largest positive 16-bit coordinate.
  SetRect(clip, 0, 0, kNoClip, kNoClip);
  info->fMDIApp = FALSE;
  info->hwndFrame = FrameWindow();
  // No accelerator table is given, so the object sees none of the container's accelerators.
  info->haccel = nullptr;
  info->cAccelEntries = 0;
  return S_OK;
}
HRESULT TFlashPlayerControl::Scroll(SIZE) { return E_NOTIMPL; }
HRESULT TFlashPlayerControl::OnUIDeactivate(BOOL) {
  SetMenu(nullptr, nullptr, nullptr);
  StopBeingActiveControl();
  return S_OK;
}
HRESULT TFlashPlayerControl::OnInPlaceDeactivate() {
  if (m_inPlaceActiveObject) m_inPlaceActiveObject->Release();
  if (m_inPlaceObject) m_inPlaceObject->Release();
  m_inPlaceActiveObject = nullptr;
  m_inPlaceObject = nullptr;
  return S_OK;
}
HRESULT TFlashPlayerControl::DiscardUndoState() { return E_NOTIMPL; }
HRESULT TFlashPlayerControl::DeactivateAndUndo() {
  if (m_inPlaceObject) m_inPlaceObject->UIDeactivate();
  return S_OK;
}
HRESULT TFlashPlayerControl::OnPosRectChange(LPCRECT position) {
  const RECT clip{0, 0, kNoClip, kNoClip};
  // The object's new rectangle is applied as asked, with the wide clip; the control's own bounds
  // are not changed here.
  if (m_inPlaceObject && position) m_inPlaceObject->SetObjectRects(position, &clip);
  return S_OK;
}

// --- IOleInPlaceFrame: the top-level window's menu bar is shared, no tool space -------------

HRESULT TFlashPlayerControl::GetBorder(LPRECT) { return INPLACE_E_NOTOOLSPACE; }
HRESULT TFlashPlayerControl::RequestBorderSpace(LPCBORDERWIDTHS) { return INPLACE_E_NOTOOLSPACE; }
HRESULT TFlashPlayerControl::SetBorderSpace(LPCBORDERWIDTHS) { return E_NOTIMPL; }
// The active object is not kept here; the in-place interfaces come from OnInPlaceActivate instead.
HRESULT TFlashPlayerControl::SetActiveObject(IOleInPlaceActiveObject*, LPCOLESTR) { return S_OK; }
// A menu item's group is its item data (0 unless set), as a framework menu item has a group
// index: the items of the container's groups go to the shared menu, group by group.
HRESULT TFlashPlayerControl::InsertMenus(HMENU shared, LPOLEMENUGROUPWIDTHS widths) {
  const HMENU own = OwnMenu();
  // Without an own menu there is nothing to share, and the widths stay as the object passed them.
  if (!own) return S_OK;
  if (!shared || !widths) return E_POINTER;
  const int count = GetMenuItemCount(own);
  // Groups 0, 2 and 4 are filled in order, each counting the items it appends. An own menu whose
  // items carry data 0, 0 and 2 gives widths 2, 1 and 0.
  for (const int group : kContainerMenuGroups) {
    widths->width[group] = 0;
    for (int position = 0; position < count; ++position) {
      MENUITEMINFOW item{};
      item.cbSize = sizeof item;
      item.fMask = MIIM_DATA;
      if (!GetMenuItemInfoW(own, static_cast<UINT>(position), TRUE, &item) ||
          item.dwItemData != static_cast<ULONG_PTR>(group)) {
        continue;
      }
      if (AppendMenuItemCopy(own, static_cast<UINT>(position), shared)) ++widths->width[group];
    }
  }
  return S_OK;
}

// The shared menu replaces the top-level window's own until a call without one brings the own
// back; the OLE menu descriptor sends the object's commands to it.
HRESULT TFlashPlayerControl::SetMenu(HMENU shared, HOLEMENU oleMenu, HWND activeObject) {
  const HMENU own = OwnMenu();
  if (!own) return S_OK;
  const HWND frame = FrameWindow();
  if (shared) {
    // The own menu is stored on the frame before the shared menu replaces it, so OwnMenu still
    // finds it.
    SetPropW(frame, kOwnMenuProperty, own);
    ::SetMenu(frame, shared);
  } else {
    RemovePropW(frame, kOwnMenuProperty);
    // The own menu is set again only if it is not already shown.
    if (GetMenu(frame) != own) ::SetMenu(frame, own);
  }
  // Called in both cases: with a null descriptor it removes the command routing set up earlier.
  return OleSetMenuDescriptor(oleMenu, frame, activeObject, nullptr, nullptr);
}
HRESULT TFlashPlayerControl::RemoveMenus(HMENU shared) {
  // Items are only removed, never destroyed. The copies share their submenus with the own menu,
  // which keeps them intact.
  while (shared && GetMenuItemCount(shared) > 0) {
    if (!RemoveMenu(shared, 0, MF_BYPOSITION)) break;
  }
  return S_OK;
}
HRESULT TFlashPlayerControl::SetStatusText(LPCOLESTR) { return S_OK; }
HRESULT TFlashPlayerControl::EnableModeless(BOOL) { return S_OK; }
// S_FALSE: the container has no accelerators of its own, so the key goes on.
HRESULT TFlashPlayerControl::TranslateAccelerator(LPMSG, WORD) { return S_FALSE; }

// --- IDispatch ---------------------------------------------------------------------------------

HRESULT TFlashPlayerControl::GetTypeInfoCount(UINT* count) {
  if (count) *count = 0;
  return S_OK;
}
HRESULT TFlashPlayerControl::GetTypeInfo(UINT, LCID, ITypeInfo** info) {
  if (info) *info = nullptr;
  return E_NOTIMPL;
}
HRESULT TFlashPlayerControl::GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) {
  return E_NOTIMPL;
}

HRESULT TFlashPlayerControl::Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* parameters,
                                    VARIANT* result, EXCEPINFO*, UINT*) {
  // Event ids succeed whatever the flags, with or without a handler. Their arguments are read
  // last-first, so FSCommand's command is index 1.
  switch (id) {
    case kOnReadyStateChange:
      if (OnReadyStateChange) OnReadyStateChange(*this, IntegerArgument(parameters, 0));
      return S_OK;
    case kOnProgress:
      if (OnProgress) OnProgress(*this, IntegerArgument(parameters, 0));
      return S_OK;
    case kFSCommand:
      if (OnFSCommand) {
        OnFSCommand(*this, TextArgument(parameters, 1), TextArgument(parameters, 0));
      }
      return S_OK;
    case kFlashCall:
      if (OnFlashCall) OnFlashCall(*this, TextArgument(parameters, 0));
      return S_OK;
    default:
      break;
  }
  // Any other id must be a property get with room for a result, that is, an ambient property
  // request.
  if (!(flags & DISPATCH_PROPERTYGET) || !result) return DISP_E_MEMBERNOTFOUND;
  VariantInit(result);
  switch (id) {
    case kAmbientBackColor:
      result->vt = VT_I4;
      result->lVal = static_cast<LONG>(ColorToRgb(Color()));
      return S_OK;
    case kAmbientDisplayName:
      result->vt = VT_BSTR;
      result->bstrVal = SysAllocString(L"FlashPlayerControl");
      return S_OK;
    case kAmbientFont: {
      const auto font = reinterpret_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
      LOGFONTW logical{};
      GetObjectW(font, sizeof logical, &logical);
      FONTDESC description{};
      description.cbSizeofstruct = sizeof description;
      description.lpstrName = logical.lfFaceName;
      const HDC screen = GetDC(nullptr);
      // lfHeight is negative when it gives a character height; either sign is taken as the pixel
      // height.
      const long height = logical.lfHeight < 0 ? -logical.lfHeight : logical.lfHeight;
      // A CY holds points times 10000: a height of 15 pixels at 96 pixels per inch gives 15 * 72 *
      // 10000 / 96 = 112500, or 11.25 points.
      description.cySize.int64 =
          static_cast<LONGLONG>(height) * 72 * 10000 / GetDeviceCaps(screen, LOGPIXELSY);
      ReleaseDC(nullptr, screen);
      description.sWeight = static_cast<SHORT>(logical.lfWeight);
      description.sCharset = logical.lfCharSet;
      IFontDisp* fontObject = nullptr;
      if (OleCreateFontIndirect(&description, IID_IFontDisp,
                                reinterpret_cast<void**>(&fontObject)) != S_OK) {
        // A font that cannot be created reads as an unknown member.
        return DISP_E_MEMBERNOTFOUND;
      }
      result->vt = VT_DISPATCH;
      result->pdispVal = fontObject;
      return S_OK;
    }
    case kAmbientForeColor:
      result->vt = VT_I4;
      result->lVal = static_cast<LONG>(GetSysColor(COLOR_WINDOWTEXT));
      return S_OK;
    case kAmbientLocale:
      result->vt = VT_I4;
      result->lVal = static_cast<LONG>(GetUserDefaultLCID());
      return S_OK;
    case kAmbientMessageReflect:
    // Message reflection, run mode, automatic clipping and mnemonic support are all reported as
    // true.
    case kAmbientUserMode:
    case kAmbientAutoClip:
    case kAmbientSupportsMnemonics:
      SetBoolean(result, true);
      return S_OK;
    case kAmbientUIDead:
    case kAmbientShowGrabHandles:
    case kAmbientShowHatching:
      SetBoolean(result, false);  // never in design mode
      return S_OK;
    default:
      return DISP_E_MEMBERNOTFOUND;
  }
}

// --- IPropertyNotifySink, ISimpleFrameSite -------------------------------------------------

HRESULT TFlashPlayerControl::OnChanged(DISPID) { return S_OK; }
// Every property edit is allowed, and change notices are ignored.
HRESULT TFlashPlayerControl::OnRequestEdit(DISPID) { return S_OK; }
HRESULT TFlashPlayerControl::PreMessageFilter(HWND, UINT, WPARAM, LPARAM, LRESULT*, DWORD*) {
  return S_OK;
}
HRESULT TFlashPlayerControl::PostMessageFilter(HWND, UINT, WPARAM, LPARAM, LRESULT*, DWORD) {
  return S_OK;
}

}  // namespace flashhost::win32
