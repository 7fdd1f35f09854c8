#pragma once

#include <oaidl.h>
#include <windows.h>

// The Flash control's own COM declarations, which the system headers do not carry: the dual
// IShockwaveFlash interface, the dispatch ids of its events and the three ids. The player
// control calls the object through them, and the stand-in control of the tests implements them.
//
// The slot order is that of the control's published type library as Flash 7 and later present
// it (slots 0-6 are IUnknown and IDispatch, so get_ReadyState is slot 7 and
// put_AllowFullScreen slot 99). Older controls differ only after TGetPropertyNum: versions 4
// and 5 have no TGetPropertyAsNumber, which moves the SWRemote accessors to slots 73 and 74,
// and version 5 has Stacking accessors at 75 and 76. Calls to those slots are chosen by the
// control's version at run time, not through this declaration.
namespace flashhost::win32 {

/// IShockwaveFlash, {D27CDB6C-AE6D-11CF-96B8-444553540000}.
inline constexpr GUID kShockwaveFlashId{
    0xD27CDB6C, 0xAE6D, 0x11CF, {0x96, 0xB8, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};
/// _IShockwaveFlashEvents, {D27CDB6D-AE6D-11CF-96B8-444553540000}: the events' dispatch
/// interface, reached through the object's connection point of this id.
inline constexpr GUID kShockwaveFlashEventsId{
    0xD27CDB6D, 0xAE6D, 0x11CF, {0x96, 0xB8, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};
/// The Flash player class, {D27CDB6E-AE6D-11CF-96B8-444553540000}.
inline constexpr GUID kShockwaveFlashClassId{
    0xD27CDB6E, 0xAE6D, 0x11CF, {0x96, 0xB8, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};

/// The dispatch ids of _IShockwaveFlashEvents. Arguments arrive last-first in DISPPARAMS, as
/// always with IDispatch::Invoke: FSCommand's command is rgvarg[1] and its args rgvarg[0].
enum FlashEventId : DISPID {
  kOnReadyStateChange = -609,  // (long newState)
  kOnProgress = 0x7A6,         // (long percentDone)
  kFSCommand = 0x96,           // (BSTR command, BSTR args)
  kFlashCall = 0xC5,           // (BSTR request)
};

/// The ready states a control reports through OnReadyStateChange and get_ReadyState.
enum FlashReadyState : long {
  kReadyStateLoading = 0,
  kReadyStateUninitialized = 1,
  kReadyStateLoaded = 2,
  kReadyStateInteractive = 3,
  kReadyStateComplete = 4,
};

// NOLINTBEGIN: the method names are those of the type library.
struct IShockwaveFlash : public IDispatch {
  virtual HRESULT STDMETHODCALLTYPE get_ReadyState(long* state) = 0;  // slot 7
  virtual HRESULT STDMETHODCALLTYPE get_TotalFrames(long* frames) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Playing(VARIANT_BOOL* playing) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_Playing(VARIANT_BOOL playing) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Quality(int* quality) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_Quality(int quality) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_ScaleMode(int* mode) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_ScaleMode(int mode) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_AlignMode(int* mode) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_AlignMode(int mode) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_BackgroundColor(long* color) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_BackgroundColor(long color) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Loop(VARIANT_BOOL* loop) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_Loop(VARIANT_BOOL loop) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Movie(BSTR* path) = 0;  // slot 21
  virtual HRESULT STDMETHODCALLTYPE put_Movie(BSTR path) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_FrameNum(long* frame) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_FrameNum(long frame) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetZoomRect(long left, long top, long right, long bottom) = 0;
  virtual HRESULT STDMETHODCALLTYPE Zoom(int factor) = 0;
  virtual HRESULT STDMETHODCALLTYPE Pan(long x, long y, int mode) = 0;
  virtual HRESULT STDMETHODCALLTYPE Play() = 0;  // slot 28
  virtual HRESULT STDMETHODCALLTYPE Stop() = 0;
  virtual HRESULT STDMETHODCALLTYPE Back() = 0;
  virtual HRESULT STDMETHODCALLTYPE Forward() = 0;
  virtual HRESULT STDMETHODCALLTYPE Rewind() = 0;
  virtual HRESULT STDMETHODCALLTYPE StopPlay() = 0;
  virtual HRESULT STDMETHODCALLTYPE GotoFrame(long frame) = 0;
  virtual HRESULT STDMETHODCALLTYPE CurrentFrame(long* frame) = 0;
  virtual HRESULT STDMETHODCALLTYPE IsPlaying(VARIANT_BOOL* playing) = 0;
  virtual HRESULT STDMETHODCALLTYPE PercentLoaded(long* percent) = 0;
  virtual HRESULT STDMETHODCALLTYPE FrameLoaded(long frame, VARIANT_BOOL* loaded) = 0;
  virtual HRESULT STDMETHODCALLTYPE FlashVersion(long* version) = 0;  // slot 39
  virtual HRESULT STDMETHODCALLTYPE get_WMode(BSTR* mode) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_WMode(BSTR mode) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_SAlign(BSTR* align) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_SAlign(BSTR align) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Menu(VARIANT_BOOL* menu) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_Menu(VARIANT_BOOL menu) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Base(BSTR* base) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_Base(BSTR base) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Scale(BSTR* scale) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_Scale(BSTR scale) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_DeviceFont(VARIANT_BOOL* deviceFont) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_DeviceFont(VARIANT_BOOL deviceFont) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_EmbedMovie(VARIANT_BOOL* embed) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_EmbedMovie(VARIANT_BOOL embed) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_BGColor(BSTR* color) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_BGColor(BSTR color) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Quality2(BSTR* quality) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_Quality2(BSTR quality) = 0;
  virtual HRESULT STDMETHODCALLTYPE LoadMovie(int layer, BSTR url) = 0;  // slot 58
  virtual HRESULT STDMETHODCALLTYPE TGotoFrame(BSTR target, long frame) = 0;
  virtual HRESULT STDMETHODCALLTYPE TGotoLabel(BSTR target, BSTR label) = 0;
  virtual HRESULT STDMETHODCALLTYPE TCurrentFrame(BSTR target, long* frame) = 0;
  virtual HRESULT STDMETHODCALLTYPE TCurrentLabel(BSTR target, BSTR* label) = 0;
  virtual HRESULT STDMETHODCALLTYPE TPlay(BSTR target) = 0;
  virtual HRESULT STDMETHODCALLTYPE TStopPlay(BSTR target) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetVariable(BSTR name, BSTR value) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetVariable(BSTR name, BSTR* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE TSetProperty(BSTR target, int property, BSTR value) = 0;
  virtual HRESULT STDMETHODCALLTYPE TGetProperty(BSTR target, int property, BSTR* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE TCallFrame(BSTR target, int frame) = 0;
  virtual HRESULT STDMETHODCALLTYPE TCallLabel(BSTR target, BSTR label) = 0;
  virtual HRESULT STDMETHODCALLTYPE TSetPropertyNum(BSTR target, int property, double value) = 0;
  virtual HRESULT STDMETHODCALLTYPE TGetPropertyNum(BSTR target, int property, double* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE TGetPropertyAsNumber(BSTR target, int property,
                                                         double* value) = 0;  // slot 73
  virtual HRESULT STDMETHODCALLTYPE get_SWRemote(BSTR* remote) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_SWRemote(BSTR remote) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_FlashVars(BSTR* vars) = 0;  // slot 76
  virtual HRESULT STDMETHODCALLTYPE put_FlashVars(BSTR vars) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_AllowScriptAccess(BSTR* access) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_AllowScriptAccess(BSTR access) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_MovieData(BSTR* data) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_MovieData(BSTR data) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_InlineData(IUnknown** data) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_InlineData(IUnknown* data) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_SeamlessTabbing(VARIANT_BOOL* seamless) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_SeamlessTabbing(VARIANT_BOOL seamless) = 0;
  virtual HRESULT STDMETHODCALLTYPE EnforceLocalSecurity() = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Profile(VARIANT_BOOL* profile) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_Profile(VARIANT_BOOL profile) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_ProfileAddress(BSTR* address) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_ProfileAddress(BSTR address) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_ProfilePort(long* port) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_ProfilePort(long port) = 0;
  virtual HRESULT STDMETHODCALLTYPE CallFunction(BSTR request, BSTR* response) = 0;  // slot 93
  virtual HRESULT STDMETHODCALLTYPE SetReturnValue(BSTR value) = 0;
  virtual HRESULT STDMETHODCALLTYPE DisableLocalSecurity() = 0;
  virtual HRESULT STDMETHODCALLTYPE get_AllowNetworking(BSTR* networking) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_AllowNetworking(BSTR networking) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_AllowFullScreen(BSTR* fullScreen) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_AllowFullScreen(BSTR fullScreen) = 0;  // slot 99
};
// NOLINTEND

/// The slots a caller reaching the interface by position uses (the version-dependent ones
/// among them are named in the comment above).
inline constexpr int kShockwaveFlashFirstSlot = 7;     // get_ReadyState
inline constexpr int kShockwaveFlashVersionSlot = 39;  // FlashVersion
inline constexpr int kShockwaveFlashSlotCount = 100;   // through put_AllowFullScreen

}  // namespace flashhost::win32
