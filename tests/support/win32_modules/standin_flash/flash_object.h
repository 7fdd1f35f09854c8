#pragma once

#include <ocidl.h>
#include <oleidl.h>
#include <windows.h>

#include "events.h"
#include "flashhost/win32/shockwave_flash.h"
#include "movie.h"
#include "standin_facts.h"
#include "text.h"

// The stand-in Flash object: one COM object with the interfaces a player control uses. Its
// IShockwaveFlash keeps every property it is given; movies are the text files of movie.h,
// loaded in the call that names them; events go out through one connection point.
namespace standin {

// Each base has its own vtable. QueryInterface chooses one by static_cast, and both IUnknown and
// IDispatch resolve to the IShockwaveFlash base, so that pointer is the object's identity.
class FlashObject final : public flashhost::win32::IShockwaveFlash,
                          public IOleObject,
                          public IOleInPlaceObject,
                          public IOleInPlaceActiveObject,
                          public IOleControl,
                          public IConnectionPointContainer {
 public:
  /// A new object answering `id`, in `*object`.
  static HRESULT Create(REFIID id, void** object);

  // IUnknown, for every interface.
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void** object) override;
  // One count for every base; the connection point's AddRef and Release land here too.
  ULONG STDMETHODCALLTYPE AddRef() override;
  ULONG STDMETHODCALLTYPE Release() override;

  // IDispatch: no type information; the interface is called through its slots.
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override;
  // Always fails with its out pointer nulled, since there is no type information to give.
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo** info) override;
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override;
  HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*,
                                   UINT*) override;

  // IShockwaveFlash (flash_properties.cpp).
  HRESULT STDMETHODCALLTYPE get_ReadyState(long* state) override;
  HRESULT STDMETHODCALLTYPE get_TotalFrames(long* frames) override;
  HRESULT STDMETHODCALLTYPE get_Playing(VARIANT_BOOL* playing) override;
  HRESULT STDMETHODCALLTYPE put_Playing(VARIANT_BOOL playing) override;
  HRESULT STDMETHODCALLTYPE get_Quality(int* quality) override;
  HRESULT STDMETHODCALLTYPE put_Quality(int quality) override;
  HRESULT STDMETHODCALLTYPE get_ScaleMode(int* mode) override;
  HRESULT STDMETHODCALLTYPE put_ScaleMode(int mode) override;
  HRESULT STDMETHODCALLTYPE get_AlignMode(int* mode) override;
  HRESULT STDMETHODCALLTYPE put_AlignMode(int mode) override;
  HRESULT STDMETHODCALLTYPE get_BackgroundColor(long* color) override;
  HRESULT STDMETHODCALLTYPE put_BackgroundColor(long color) override;
  HRESULT STDMETHODCALLTYPE get_Loop(VARIANT_BOOL* loop) override;
  HRESULT STDMETHODCALLTYPE put_Loop(VARIANT_BOOL loop) override;
  HRESULT STDMETHODCALLTYPE get_Movie(BSTR* path) override;
  // Per the class comment, the movie named here is loaded within this call, before it returns.
  HRESULT STDMETHODCALLTYPE put_Movie(BSTR path) override;
  HRESULT STDMETHODCALLTYPE get_FrameNum(long* frame) override;
  HRESULT STDMETHODCALLTYPE put_FrameNum(long frame) override;
  HRESULT STDMETHODCALLTYPE SetZoomRect(long left, long top, long right, long bottom) override;
  HRESULT STDMETHODCALLTYPE Zoom(int factor) override;
  HRESULT STDMETHODCALLTYPE Pan(long x, long y, int mode) override;
  HRESULT STDMETHODCALLTYPE Play() override;
  HRESULT STDMETHODCALLTYPE Stop() override;
  HRESULT STDMETHODCALLTYPE Back() override;
  HRESULT STDMETHODCALLTYPE Forward() override;
  HRESULT STDMETHODCALLTYPE Rewind() override;
  HRESULT STDMETHODCALLTYPE StopPlay() override;
  HRESULT STDMETHODCALLTYPE GotoFrame(long frame) override;
  HRESULT STDMETHODCALLTYPE CurrentFrame(long* frame) override;
  HRESULT STDMETHODCALLTYPE IsPlaying(VARIANT_BOOL* playing) override;
  // Reports m_percentLoaded, which starts at 0 before any movie arrives.
  HRESULT STDMETHODCALLTYPE PercentLoaded(long* percent) override;
  HRESULT STDMETHODCALLTYPE FrameLoaded(long frame, VARIANT_BOOL* loaded) override;
  HRESULT STDMETHODCALLTYPE FlashVersion(long* version) override;
  HRESULT STDMETHODCALLTYPE get_WMode(BSTR* mode) override;
  HRESULT STDMETHODCALLTYPE put_WMode(BSTR mode) override;
  HRESULT STDMETHODCALLTYPE get_SAlign(BSTR* align) override;
  HRESULT STDMETHODCALLTYPE put_SAlign(BSTR align) override;
  HRESULT STDMETHODCALLTYPE get_Menu(VARIANT_BOOL* menu) override;
  HRESULT STDMETHODCALLTYPE put_Menu(VARIANT_BOOL menu) override;
  HRESULT STDMETHODCALLTYPE get_Base(BSTR* base) override;
  HRESULT STDMETHODCALLTYPE put_Base(BSTR base) override;
  HRESULT STDMETHODCALLTYPE get_Scale(BSTR* scale) override;
  HRESULT STDMETHODCALLTYPE put_Scale(BSTR scale) override;
  HRESULT STDMETHODCALLTYPE get_DeviceFont(VARIANT_BOOL* deviceFont) override;
  HRESULT STDMETHODCALLTYPE put_DeviceFont(VARIANT_BOOL deviceFont) override;
  HRESULT STDMETHODCALLTYPE get_EmbedMovie(VARIANT_BOOL* embed) override;
  HRESULT STDMETHODCALLTYPE put_EmbedMovie(VARIANT_BOOL embed) override;
  HRESULT STDMETHODCALLTYPE get_BGColor(BSTR* color) override;
  HRESULT STDMETHODCALLTYPE put_BGColor(BSTR color) override;
  HRESULT STDMETHODCALLTYPE get_Quality2(BSTR* quality) override;
  HRESULT STDMETHODCALLTYPE put_Quality2(BSTR quality) override;
  HRESULT STDMETHODCALLTYPE LoadMovie(int layer, BSTR url) override;
  HRESULT STDMETHODCALLTYPE TGotoFrame(BSTR target, long frame) override;
  HRESULT STDMETHODCALLTYPE TGotoLabel(BSTR target, BSTR label) override;
  HRESULT STDMETHODCALLTYPE TCurrentFrame(BSTR target, long* frame) override;
  HRESULT STDMETHODCALLTYPE TCurrentLabel(BSTR target, BSTR* label) override;
  HRESULT STDMETHODCALLTYPE TPlay(BSTR target) override;
  HRESULT STDMETHODCALLTYPE TStopPlay(BSTR target) override;
  HRESULT STDMETHODCALLTYPE SetVariable(BSTR name, BSTR value) override;
  HRESULT STDMETHODCALLTYPE GetVariable(BSTR name, BSTR* value) override;
  HRESULT STDMETHODCALLTYPE TSetProperty(BSTR target, int property, BSTR value) override;
  HRESULT STDMETHODCALLTYPE TGetProperty(BSTR target, int property, BSTR* value) override;
  HRESULT STDMETHODCALLTYPE TCallFrame(BSTR target, int frame) override;
  HRESULT STDMETHODCALLTYPE TCallLabel(BSTR target, BSTR label) override;
  HRESULT STDMETHODCALLTYPE TSetPropertyNum(BSTR target, int property, double value) override;
  HRESULT STDMETHODCALLTYPE TGetPropertyNum(BSTR target, int property, double* value) override;
  HRESULT STDMETHODCALLTYPE TGetPropertyAsNumber(BSTR target, int property, double* value) override;
  HRESULT STDMETHODCALLTYPE get_SWRemote(BSTR* remote) override;
  HRESULT STDMETHODCALLTYPE put_SWRemote(BSTR remote) override;
  HRESULT STDMETHODCALLTYPE get_FlashVars(BSTR* vars) override;
  HRESULT STDMETHODCALLTYPE put_FlashVars(BSTR vars) override;
  HRESULT STDMETHODCALLTYPE get_AllowScriptAccess(BSTR* access) override;
  HRESULT STDMETHODCALLTYPE put_AllowScriptAccess(BSTR access) override;
  HRESULT STDMETHODCALLTYPE get_MovieData(BSTR* data) override;
  HRESULT STDMETHODCALLTYPE put_MovieData(BSTR data) override;
  HRESULT STDMETHODCALLTYPE get_InlineData(IUnknown** data) override;
  HRESULT STDMETHODCALLTYPE put_InlineData(IUnknown* data) override;
  HRESULT STDMETHODCALLTYPE get_SeamlessTabbing(VARIANT_BOOL* seamless) override;
  HRESULT STDMETHODCALLTYPE put_SeamlessTabbing(VARIANT_BOOL seamless) override;
  HRESULT STDMETHODCALLTYPE EnforceLocalSecurity() override;
  HRESULT STDMETHODCALLTYPE get_Profile(VARIANT_BOOL* profile) override;
  HRESULT STDMETHODCALLTYPE put_Profile(VARIANT_BOOL profile) override;
  HRESULT STDMETHODCALLTYPE get_ProfileAddress(BSTR* address) override;
  HRESULT STDMETHODCALLTYPE put_ProfileAddress(BSTR address) override;
  HRESULT STDMETHODCALLTYPE get_ProfilePort(long* port) override;
  HRESULT STDMETHODCALLTYPE put_ProfilePort(long port) override;
  HRESULT STDMETHODCALLTYPE CallFunction(BSTR request, BSTR* response) override;
  HRESULT STDMETHODCALLTYPE SetReturnValue(BSTR value) override;
  HRESULT STDMETHODCALLTYPE DisableLocalSecurity() override;
  HRESULT STDMETHODCALLTYPE get_AllowNetworking(BSTR* networking) override;
  HRESULT STDMETHODCALLTYPE put_AllowNetworking(BSTR networking) override;
  HRESULT STDMETHODCALLTYPE get_AllowFullScreen(BSTR* fullScreen) override;
  HRESULT STDMETHODCALLTYPE put_AllowFullScreen(BSTR fullScreen) override;

  // IOleObject (flash_ole.cpp).
  HRESULT STDMETHODCALLTYPE SetClientSite(IOleClientSite* site) override;
  HRESULT STDMETHODCALLTYPE GetClientSite(IOleClientSite** site) override;
  HRESULT STDMETHODCALLTYPE SetHostNames(LPCOLESTR, LPCOLESTR) override;
  HRESULT STDMETHODCALLTYPE Close(DWORD saveOption) override;
  HRESULT STDMETHODCALLTYPE SetMoniker(DWORD, IMoniker*) override;
  HRESULT STDMETHODCALLTYPE GetMoniker(DWORD, DWORD, IMoniker** moniker) override;
  HRESULT STDMETHODCALLTYPE InitFromData(IDataObject*, BOOL, DWORD) override;
  HRESULT STDMETHODCALLTYPE GetClipboardData(DWORD, IDataObject** data) override;
  // The show and activate verbs lead to ActivateInPlace, where the verb's site wins over the
  // stored one.
  HRESULT STDMETHODCALLTYPE DoVerb(LONG verb, LPMSG, IOleClientSite* site, LONG, HWND parent,
                                   LPCRECT position) override;
  HRESULT STDMETHODCALLTYPE EnumVerbs(IEnumOLEVERB** verbs) override;
  HRESULT STDMETHODCALLTYPE Update() override;
  HRESULT STDMETHODCALLTYPE IsUpToDate() override;
  HRESULT STDMETHODCALLTYPE GetUserClassID(CLSID* classId) override;
  HRESULT STDMETHODCALLTYPE GetUserType(DWORD, LPOLESTR* type) override;
  // Only the content aspect is accepted, and only accepted calls are counted in m_setExtentCalls.
  HRESULT STDMETHODCALLTYPE SetExtent(DWORD aspect, SIZEL* size) override;
  HRESULT STDMETHODCALLTYPE GetExtent(DWORD aspect, SIZEL* size) override;
  // OLE advise sinks are not kept. Events go to sinks that connect through FindConnectionPoint
  // instead.
  HRESULT STDMETHODCALLTYPE Advise(IAdviseSink*, DWORD* connection) override;
  HRESULT STDMETHODCALLTYPE Unadvise(DWORD) override;
  HRESULT STDMETHODCALLTYPE EnumAdvise(IEnumSTATDATA** advises) override;
  HRESULT STDMETHODCALLTYPE GetMiscStatus(DWORD aspect, DWORD* status) override;
  HRESULT STDMETHODCALLTYPE SetColorScheme(LOGPALETTE*) override;

  // IOleWindow, for both in-place interfaces.
  HRESULT STDMETHODCALLTYPE GetWindow(HWND* window) override;
  // Both in-place interfaces derive from IOleWindow, so these two overrides fill the slots of both
  // vtables.
  HRESULT STDMETHODCALLTYPE ContextSensitiveHelp(BOOL) override;
  // IOleInPlaceObject.
  HRESULT STDMETHODCALLTYPE InPlaceDeactivate() override;
  // Counted in m_activationCalls whether or not the object is active.
  HRESULT STDMETHODCALLTYPE UIDeactivate() override;
  HRESULT STDMETHODCALLTYPE SetObjectRects(LPCRECT position, LPCRECT clip) override;
  HRESULT STDMETHODCALLTYPE ReactivateAndUndo() override;
  // IOleInPlaceActiveObject.
  HRESULT STDMETHODCALLTYPE TranslateAccelerator(LPMSG) override;
  HRESULT STDMETHODCALLTYPE OnFrameWindowActivate(BOOL) override;
  HRESULT STDMETHODCALLTYPE OnDocWindowActivate(BOOL) override;
  HRESULT STDMETHODCALLTYPE ResizeBorder(LPCRECT, IOleInPlaceUIWindow*, BOOL) override;
  HRESULT STDMETHODCALLTYPE EnableModeless(BOOL) override;
  // IOleControl.
  HRESULT STDMETHODCALLTYPE GetControlInfo(CONTROLINFO* info) override;
  // Stores a copy of the message for LastMnemonic and always succeeds.
  HRESULT STDMETHODCALLTYPE OnMnemonic(LPMSG) override;
  HRESULT STDMETHODCALLTYPE OnAmbientPropertyChange(DISPID) override;
  HRESULT STDMETHODCALLTYPE FreezeEvents(BOOL) override;
  // IConnectionPointContainer: the events' point alone.
  HRESULT STDMETHODCALLTYPE EnumConnectionPoints(IEnumConnectionPoints** points) override;
  // Answers only the events interface id; the point it gives counts on this object.
  HRESULT STDMETHODCALLTYPE FindConnectionPoint(REFIID id, IConnectionPoint** point) override;

  // The movie's side (movie_loading.cpp), also called by the download of a URL.
  void MovieLoadStarted();
  void MovieProgress(long percent);
  /// Takes the bytes of the finished load; an empty or failed load leaves the old movie.
  void MovieLoaded(char* bytes, int size);
  // Returns -1 until a colour is given.
  long BackgroundColor() const { return m_backgroundColor; }
  // Created together with the player window and destroyed by InPlaceDeactivate; null while the
  // object is not active with a window.
  HMENU ContextMenu() const { return m_contextMenu; }
  /// Where a Flash control would open its menu, the window counts the request.
  void CountMenuRequest() { ++m_menuRequests; }
  // The number of CountMenuRequest calls so far; it is never reset.
  int MenuRequests() const { return m_menuRequests; }
  int SetExtentCalls() const { return m_setExtentCalls; }
  // A copy of the last message passed to TranslateAccelerator; all zero before the first one.
  const MSG* LastAccelerator() const { return &m_lastAccelerator; }
  const MSG* LastMnemonic() const { return &m_lastMnemonic; }
  // Take returns the recorded message and resets it to 0, so each message is read once and 0 means
  // none since the last take.
  void SeeMouseMessage(UINT message) { m_lastMouseMessage = message; }
  UINT TakeLastMouseMessage() {
    const UINT message = m_lastMouseMessage;
    m_lastMouseMessage = 0;
    return message;
  }
  void CountPaletteQuery() { ++m_paletteQueries; }
  int PaletteQueries() const { return m_paletteQueries; }
  // The index is a WPARAM. A kind at or beyond the array size gives 0 rather than reading past
  // m_activationCalls.
  int ActivationCalls(WPARAM kind) const {
    return kind < VORN_STANDIN_ACTIVATION_CALL_KINDS ? m_activationCalls[kind] : 0;
  }

 private:
  // Private, so an object exists only through Create and ends only through Release.
  FlashObject();
  ~FlashObject();

  // Shared by all the show and activate verbs; uiActivate also tells the site OnUIActivate.
  HRESULT ActivateInPlace(IOleClientSite* site, HWND parent, LPCRECT position, bool uiActivate);
  HRESULT Load(BSTR url);
  void RunMovieLines(const wchar_t* label);
  void RunGeneratedCode();
  /// The variable `name` read as a decimal number; 0 when unset or not one.
  long NumberVariable(const wchar_t* name) const;
  // Compares the named variable with `value`. ActivateInPlace uses it to read the activation mode,
  // "refused" or "windowless".
  bool VariableIs(const wchar_t* name, const wchar_t* value) const;

  // Starts at 1 for the reference Create holds while it queries, and drops it afterwards.
  LONG m_references = 1;
  // Built with this as owner, so its AddRef and Release change m_references.
  EventConnectionPoint m_events;
  // An owned reference, replaced by SetClientSite and released in the destructor.
  IOleClientSite* m_site = nullptr;
  // Non-null exactly while the object is active in place. A second activation then only moves and
  // shows the window.
  IOleInPlaceSite* m_inPlaceSite = nullptr;
  // Stays null while inactive, and also when the activation variable asks for "windowless".
  HWND m_window = nullptr;
  HMENU m_contextMenu = nullptr;
  int m_menuRequests = 0;
  int m_setExtentCalls = 0;
  MSG m_lastAccelerator{};
  MSG m_lastMnemonic{};
  // Rebuilt by each GetControlInfo call and destroyed in the destructor.
  HACCEL m_mnemonics = nullptr;
  UINT m_lastMouseMessage = 0;
  int m_paletteQueries = 0;
  int m_activationCalls[VORN_STANDIN_ACTIVATION_CALL_KINDS] = {};
  // 100 px / 96 per inch × 2540 HIMETRIC per inch = 2645.8, rounded to 2646.
  SIZEL m_extent{2646, 2646};  // 100 x 100 pixels at 96 per inch, in HIMETRIC

  Movie m_movie;
  // Starts as loading before any movie is given.
  long m_readyState = flashhost::win32::kReadyStateLoading;
  long m_percentLoaded = 0;
  long m_frame = 0;
  VARIANT_BOOL m_playing = VARIANT_TRUE;
  int m_quality = 1;
  int m_scaleMode = 0;
  int m_alignMode = 0;
  // -1 means no background colour has been given.
  long m_backgroundColor = -1;
  VARIANT_BOOL m_loop = VARIANT_TRUE;
  VARIANT_BOOL m_menu = VARIANT_TRUE;
  VARIANT_BOOL m_deviceFont = VARIANT_FALSE;
  VARIANT_BOOL m_embedMovie = VARIANT_FALSE;
  VARIANT_BOOL m_seamlessTabbing = VARIANT_TRUE;
  VARIANT_BOOL m_profile = VARIANT_FALSE;
  long m_profilePort = 0;
  // An owned reference, released in the destructor.
  IUnknown* m_inlineData = nullptr;
  Text m_moviePath, m_wmode, m_salign, m_base, m_scale, m_bgcolor, m_quality2, m_swRemote,
      m_flashVars, m_allowScriptAccess, m_movieData, m_profileAddress, m_allowNetworking,
      m_allowFullScreen;
  // NumberVariable and VariableIs read from it: the activation mode, the accelerator key and the
  // mnemonic key.
  Variables m_variables;
};

}  // namespace standin
