// The object's COM identity and its OLE embedding: IUnknown, IDispatch, IOleObject, the two
// in-place interfaces, IOleControl and the connection point container.
#include <new>

#include "flash_object.h"
#include "module.h"
#include "player_window.h"
#include "standin_facts.h"

namespace standin {

using flashhost::win32::IShockwaveFlash;
using flashhost::win32::kShockwaveFlashClassId;
using flashhost::win32::kShockwaveFlashEventsId;
using flashhost::win32::kShockwaveFlashId;

// m_events gets this object as its owner. ObjectCreated here pairs with ObjectDestroyed at the end
// of the destructor, one pair per object.
FlashObject::FlashObject() : m_events(this) { ObjectCreated(); }

FlashObject::~FlashObject() {
  // Deactivation runs first: it destroys the window and menu and tells the in-place site, which
  // may take and return references while the count is held at 1.
  InPlaceDeactivate();
  if (m_mnemonics) DestroyAcceleratorTable(m_mnemonics);
  // Sinks are dropped before the client site, and the member's own destructor then finds an empty
  // table.
  m_events.ReleaseSinks();
  if (m_site) m_site->Release();
  if (m_inlineData) m_inlineData->Release();
  ObjectDestroyed();
}

// Trace: the count starts at 1, a successful QueryInterface makes it 2, and the Release brings it
// back to 1, held by the caller. On failure the Release takes 1 to 0 and deletes the object,
// leaving *object null.
HRESULT FlashObject::Create(REFIID id, void** object) {
  auto* created = new (std::nothrow) FlashObject;
  if (!created) return E_OUTOFMEMORY;
  const HRESULT result = created->QueryInterface(id, object);
  created->Release();
  return result;
}

HRESULT FlashObject::QueryInterface(REFIID id, void** object) {
  if (!object) return E_POINTER;
  *object = nullptr;
  // IUnknown and IDispatch give the IShockwaveFlash base, so every query for IUnknown returns the
  // same pointer. IOleWindow gives the IOleInPlaceObject base.
  if (id == IID_IUnknown || id == IID_IDispatch || id == kShockwaveFlashId) {
    *object = static_cast<IShockwaveFlash*>(this);
  } else if (id == IID_IOleObject) {
    *object = static_cast<IOleObject*>(this);
  } else if (id == IID_IOleWindow || id == IID_IOleInPlaceObject) {
    *object = static_cast<IOleInPlaceObject*>(this);
  } else if (id == IID_IOleInPlaceActiveObject) {
    *object = static_cast<IOleInPlaceActiveObject*>(this);
  } else if (id == IID_IOleControl) {
    *object = static_cast<IOleControl*>(this);
  } else if (id == IID_IConnectionPointContainer) {
    *object = static_cast<IConnectionPointContainer*>(this);
  } else {
    return E_NOINTERFACE;
  }
  AddRef();
  return S_OK;
}

ULONG FlashObject::AddRef() { return static_cast<ULONG>(InterlockedIncrement(&m_references)); }

ULONG FlashObject::Release() {
  const LONG left = InterlockedDecrement(&m_references);
  if (left == 0) {
    // Kept above zero while it goes: a site its destructor tells may take and give back
    // references.
    m_references = 1;
    delete this;
  }
  // Returns the local copy; after delete the member no longer exists.
  return static_cast<ULONG>(left);
}

HRESULT FlashObject::GetTypeInfoCount(UINT* count) {
  if (!count) return E_POINTER;
  *count = 0;
  return S_OK;
}

HRESULT FlashObject::GetTypeInfo(UINT, LCID, ITypeInfo** info) {
  if (info) *info = nullptr;
  return E_NOTIMPL;
}

HRESULT FlashObject::GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) {
  // No name maps to a DISPID, and Invoke refuses every call, so properties are reachable only
  // through the vtable.
  return DISP_E_UNKNOWNNAME;
}

HRESULT FlashObject::Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) {
  return DISP_E_MEMBERNOTFOUND;
}

HRESULT FlashObject::SetClientSite(IOleClientSite* site) {
  // AddRef comes before Release, so setting the same site again cannot free it in between.
  if (site) site->AddRef();
  if (m_site) m_site->Release();
  m_site = site;
  return S_OK;
}

HRESULT FlashObject::GetClientSite(IOleClientSite** site) {
  if (!site) return E_POINTER;
  *site = m_site;
  if (m_site) m_site->AddRef();
  return S_OK;
}

HRESULT FlashObject::SetHostNames(LPCOLESTR, LPCOLESTR) { return S_OK; }

// The save option is ignored; closing only deactivates in place.
HRESULT FlashObject::Close(DWORD) { return InPlaceDeactivate(); }

HRESULT FlashObject::SetMoniker(DWORD, IMoniker*) { return E_NOTIMPL; }

HRESULT FlashObject::GetMoniker(DWORD, DWORD, IMoniker** moniker) {
  if (moniker) *moniker = nullptr;
  return E_NOTIMPL;
}

HRESULT FlashObject::InitFromData(IDataObject*, BOOL, DWORD) { return E_NOTIMPL; }

HRESULT FlashObject::GetClipboardData(DWORD, IDataObject** data) {
  if (data) *data = nullptr;
  return E_NOTIMPL;
}

HRESULT FlashObject::DoVerb(LONG verb, LPMSG, IOleClientSite* site, LONG, HWND parent,
                            LPCRECT position) {
  // UI activation is counted and also calls OnUIActivate. Hide only hides the window and keeps the
  // in-place state. Other verbs get OLEOBJ_S_INVALIDVERB, which is a success code.
  switch (verb) {
    case OLEIVERB_PRIMARY:
    case OLEIVERB_SHOW:
    case OLEIVERB_INPLACEACTIVATE:
      return ActivateInPlace(site ? site : m_site, parent, position, false);
    case OLEIVERB_UIACTIVATE:
      ++m_activationCalls[VORN_STANDIN_UI_ACTIVATE_VERB];
      return ActivateInPlace(site ? site : m_site, parent, position, true);
    case OLEIVERB_HIDE:
      if (m_window) ShowWindow(m_window, SW_HIDE);
      return S_OK;
    default:
      return OLEOBJ_S_INVALIDVERB;
  }
}

// The in-place site's window is the parent, the verb's window when the site has none; the
// position is the verb's, else the site's. A second activation only moves the window.
HRESULT FlashObject::ActivateInPlace(IOleClientSite* site, HWND parent, LPCRECT position,
                                     bool uiActivate) {
  // When already active, the parent argument is ignored; the window is moved when a position is
  // given, shown, and optionally UI-activated.
  if (m_inPlaceSite) {
    if (position) SetObjectRects(position, nullptr);
    if (m_window) ShowWindow(m_window, SW_SHOW);
    if (uiActivate) m_inPlaceSite->OnUIActivate();
    return S_OK;
  }
  // Neither the verb nor SetClientSite gave a site.
  if (!site) return E_INVALIDARG;
  // The L"" prefix makes the narrow macro string wide by literal concatenation.
  const wchar_t* activation = L"" VORN_STANDIN_IN_PLACE_ACTIVATION_VARIABLE;
  // "refused" fails before the site is asked anything.
  if (VariableIs(activation, L"refused")) return E_FAIL;
  IOleInPlaceSite* inPlaceSite = nullptr;
  if (FAILED(site->QueryInterface(IID_IOleInPlaceSite, reinterpret_cast<void**>(&inPlaceSite)))) {
    return E_NOINTERFACE;
  }
  // Any result other than S_OK, S_FALSE included, refuses activation, and the queried reference is
  // released.
  if (inPlaceSite->CanInPlaceActivate() != S_OK) {
    inPlaceSite->Release();
    return E_FAIL;
  }
  // The queried reference is kept from here on, so the object counts as active. In "windowless"
  // mode it stays that way with no window, and GetWindow then fails.
  m_inPlaceSite = inPlaceSite;
  inPlaceSite->OnInPlaceActivate();
  if (VariableIs(activation, L"windowless")) return S_OK;

  HWND siteWindow = nullptr;
  if (SUCCEEDED(inPlaceSite->GetWindow(&siteWindow)) && siteWindow) parent = siteWindow;
  // The starting bounds, kept unless a position is given or GetWindowContext writes them.
  RECT bounds{0, 0, 100, 100};
  if (position) {
    bounds = *position;
  } else {
    IOleInPlaceFrame* frame = nullptr;
    IOleInPlaceUIWindow* document = nullptr;
    RECT clip;
    OLEINPLACEFRAMEINFO frameInfo{};
    frameInfo.cb = sizeof frameInfo;
    if (SUCCEEDED(inPlaceSite->GetWindowContext(&frame, &document, &bounds, &clip, &frameInfo))) {
      // Only the rectangle is wanted, so the frame and document references are released at once.
      if (frame) frame->Release();
      if (document) document->Release();
    }
  }
  // Also stores the window's context menu in m_contextMenu.
  m_window = CreatePlayerWindow(this, parent, bounds, &m_contextMenu);
  if (!m_window) {
    // Undoes the activation: the site gets OnInPlaceDeactivate and its reference is released.
    InPlaceDeactivate();
    return E_FAIL;
  }
  // Uses the site from SetClientSite, not the verb's site.
  if (m_site) m_site->ShowObject();
  if (uiActivate) inPlaceSite->OnUIActivate();
  return S_OK;
}

HRESULT FlashObject::EnumVerbs(IEnumOLEVERB** verbs) {
  if (verbs) *verbs = nullptr;
  return E_NOTIMPL;
}

HRESULT FlashObject::Update() { return S_OK; }
HRESULT FlashObject::IsUpToDate() { return S_OK; }

HRESULT FlashObject::GetUserClassID(CLSID* classId) {
  if (!classId) return E_POINTER;
  *classId = kShockwaveFlashClassId;
  return S_OK;
}

HRESULT FlashObject::GetUserType(DWORD, LPOLESTR* type) {
  if (type) *type = nullptr;
  // OLE_S_USEREG tells the caller to read the user type from the registry.
  return OLE_S_USEREG;
}

HRESULT FlashObject::SetExtent(DWORD aspect, SIZEL* size) {
  if (!size) return E_POINTER;
  // Any other aspect is refused and not counted.
  if (aspect != DVASPECT_CONTENT) return DV_E_DVASPECT;
  ++m_setExtentCalls;
  m_extent = *size;
  return S_OK;
}

HRESULT FlashObject::GetExtent(DWORD aspect, SIZEL* size) {
  if (!size) return E_POINTER;
  if (aspect != DVASPECT_CONTENT) return DV_E_DVASPECT;
  *size = m_extent;
  return S_OK;
}

HRESULT FlashObject::Advise(IAdviseSink*, DWORD* connection) {
  if (connection) *connection = 0;
  return E_NOTIMPL;
}

HRESULT FlashObject::Unadvise(DWORD) { return E_NOTIMPL; }

HRESULT FlashObject::EnumAdvise(IEnumSTATDATA** advises) {
  if (advises) *advises = nullptr;
  return E_NOTIMPL;
}

// The same flags are given for every aspect: the client site is wanted before anything else, and
// in-place activation is wanted when the object becomes visible.
HRESULT FlashObject::GetMiscStatus(DWORD, DWORD* status) {
  if (!status) return E_POINTER;
  *status = OLEMISC_ACTIVATEWHENVISIBLE | OLEMISC_SETCLIENTSITEFIRST | OLEMISC_INSIDEOUT |
            OLEMISC_CANTLINKINSIDE | OLEMISC_RECOMPOSEONRESIZE;
  return S_OK;
}

HRESULT FlashObject::SetColorScheme(LOGPALETTE*) { return E_NOTIMPL; }

HRESULT FlashObject::GetWindow(HWND* window) {
  if (!window) return E_POINTER;
  *window = m_window;
  // Fails with *window null while inactive or windowless.
  return m_window ? S_OK : E_FAIL;
}

HRESULT FlashObject::ContextSensitiveHelp(BOOL) { return E_NOTIMPL; }

HRESULT FlashObject::InPlaceDeactivate() {
  // Each step checks before acting, so repeated calls (Close, then the destructor) do nothing the
  // second time.
  if (m_window) DestroyWindow(m_window);
  m_window = nullptr;
  if (m_contextMenu) DestroyMenu(m_contextMenu);
  m_contextMenu = nullptr;
  if (m_inPlaceSite) {
    IOleInPlaceSite* site = m_inPlaceSite;
    // Cleared before the site is told, so a call back into this method from OnInPlaceDeactivate
    // finds nothing to do.
    m_inPlaceSite = nullptr;
    site->OnInPlaceDeactivate();
    site->Release();
  }
  return S_OK;
}

HRESULT FlashObject::UIDeactivate() {
  ++m_activationCalls[VORN_STANDIN_UI_DEACTIVATE];
  if (m_inPlaceSite) m_inPlaceSite->OnUIDeactivate(FALSE);
  return S_OK;
}

HRESULT FlashObject::SetObjectRects(LPCRECT position, LPCRECT) {
  // The clip rectangle is ignored. Without a window the call only succeeds.
  if (!position) return E_POINTER;
  if (m_window) {
    MoveWindow(m_window, position->left, position->top, position->right - position->left,
               position->bottom - position->top, TRUE);
  }
  return S_OK;
}

HRESULT FlashObject::ReactivateAndUndo() { return E_NOTIMPL; }

HRESULT FlashObject::TranslateAccelerator(LPMSG message) {
  if (!message) return E_POINTER;
  // The copy is stored first. S_OK only when the variable names a non-zero key and this is
  // WM_KEYDOWN of it: with the variable set to 65, a WM_KEYDOWN with wParam 65 gives S_OK and
  // WM_KEYUP gives S_FALSE.
  m_lastAccelerator = *message;
  const long key = NumberVariable(L"" VORN_STANDIN_ACCELERATOR_KEY_VARIABLE);
  return key && message->message == WM_KEYDOWN && message->wParam == static_cast<WPARAM>(key)
             ? S_OK
             : S_FALSE;
}
HRESULT FlashObject::OnFrameWindowActivate(BOOL) { return S_OK; }
HRESULT FlashObject::OnDocWindowActivate(BOOL activate) {
  // TRUE and FALSE are counted under separate kinds.
  ++m_activationCalls[activate ? VORN_STANDIN_DOC_WINDOW_ACTIVATED
                               : VORN_STANDIN_DOC_WINDOW_DEACTIVATED];
  return S_OK;
}
HRESULT FlashObject::ResizeBorder(LPCRECT, IOleInPlaceUIWindow*, BOOL) { return S_OK; }
HRESULT FlashObject::EnableModeless(BOOL) { return S_OK; }

// One keyboard mnemonic, the key its variable names; none without it.
HRESULT FlashObject::GetControlInfo(CONTROLINFO* info) {
  if (!info) return E_POINTER;
  // Each call frees the table given out before, so an earlier hAccel is no longer valid.
  if (m_mnemonics) DestroyAcceleratorTable(m_mnemonics);
  m_mnemonics = nullptr;
  const long key = NumberVariable(L"" VORN_STANDIN_MNEMONIC_KEY_VARIABLE);
  // Only 1 to 255 makes a table. With 0x41 there is one virtual-key entry with command 1; with 0
  // or 256, hAccel is null and cAccel is 0.
  if (key > 0 && key < 0x100) {
    ACCEL mnemonic{FVIRTKEY, static_cast<WORD>(key), 1};
    m_mnemonics = CreateAcceleratorTableA(&mnemonic, 1);
  }
  info->hAccel = m_mnemonics;
  info->cAccel = m_mnemonics ? 1 : 0;
  info->dwFlags = 0;
  return S_OK;
}

HRESULT FlashObject::OnMnemonic(LPMSG message) {
  if (!message) return E_POINTER;
  m_lastMnemonic = *message;
  return S_OK;
}
HRESULT FlashObject::OnAmbientPropertyChange(DISPID) { return S_OK; }
HRESULT FlashObject::FreezeEvents(BOOL) { return S_OK; }

HRESULT FlashObject::EnumConnectionPoints(IEnumConnectionPoints** points) {
  if (points) *points = nullptr;
  return E_NOTIMPL;
}

HRESULT FlashObject::FindConnectionPoint(REFIID id, IConnectionPoint** point) {
  if (!point) return E_POINTER;
  *point = nullptr;
  // Any other id, IID_IDispatch included, is refused with *point null.
  if (id != kShockwaveFlashEventsId) return CONNECT_E_NOCONNECTION;
  *point = &m_events;
  // The reference handed out counts on this object.
  m_events.AddRef();
  return S_OK;
}

}  // namespace standin
