// IShockwaveFlash: the properties kept as they are given, the playing state, the variables
// and the calls that reach the movie (loads, labels, CallFunction). Sound plays on Play.
#include "flash_object.h"
#include "module.h"
#include "sound.h"
#include "standin_facts.h"

namespace standin {
namespace {

// Shared by the getters of plain values: it writes through the out pointer, or returns E_POINTER
// and writes nothing when the caller passes null.
template <typename T>
HRESULT Answer(T value, T* to) {
  if (!to) return E_POINTER;
  *to = value;
  return S_OK;
}

}  // namespace

// The properties the object only keeps.
HRESULT FlashObject::get_Playing(VARIANT_BOOL* value) { return Answer(m_playing, value); }
// Only stores the flag: no tone sounds, unlike Play. IsPlaying and get_Playing read this same
// field.
HRESULT FlashObject::put_Playing(VARIANT_BOOL value) {
  m_playing = value;
  return S_OK;
}
// Any int is kept as given, with no range check. The string Quality2 has its own field, and
// neither setter changes the other's answer.
HRESULT FlashObject::get_Quality(int* value) { return Answer(m_quality, value); }
HRESULT FlashObject::put_Quality(int value) {
  m_quality = value;
  return S_OK;
}
HRESULT FlashObject::get_ScaleMode(int* value) { return Answer(m_scaleMode, value); }
HRESULT FlashObject::put_ScaleMode(int value) {
  m_scaleMode = value;
  return S_OK;
}
HRESULT FlashObject::get_AlignMode(int* value) { return Answer(m_alignMode, value); }
HRESULT FlashObject::put_AlignMode(int value) {
  m_alignMode = value;
  return S_OK;
}
// BackgroundColor and the string BGColor are separate fields, so setting one leaves the other's
// answer unchanged.
HRESULT FlashObject::get_BackgroundColor(long* value) { return Answer(m_backgroundColor, value); }
HRESULT FlashObject::put_BackgroundColor(long value) {
  m_backgroundColor = value;
  return S_OK;
}
HRESULT FlashObject::get_Loop(VARIANT_BOOL* value) { return Answer(m_loop, value); }
HRESULT FlashObject::put_Loop(VARIANT_BOOL value) {
  m_loop = value;
  return S_OK;
}
HRESULT FlashObject::get_FrameNum(long* value) { return Answer(m_frame, value); }
// Sets the counter that CurrentFrame, Back, Forward and GotoFrame share, with no bound against
// Frames(), so a negative or too-large frame is kept as given.
HRESULT FlashObject::put_FrameNum(long value) {
  m_frame = value;
  return S_OK;
}
HRESULT FlashObject::get_Menu(VARIANT_BOOL* value) { return Answer(m_menu, value); }
HRESULT FlashObject::put_Menu(VARIANT_BOOL value) {
  m_menu = value;
  return S_OK;
}
HRESULT FlashObject::get_DeviceFont(VARIANT_BOOL* value) { return Answer(m_deviceFont, value); }
HRESULT FlashObject::put_DeviceFont(VARIANT_BOOL value) {
  m_deviceFont = value;
  return S_OK;
}
HRESULT FlashObject::get_EmbedMovie(VARIANT_BOOL* value) { return Answer(m_embedMovie, value); }
HRESULT FlashObject::put_EmbedMovie(VARIANT_BOOL value) {
  m_embedMovie = value;
  return S_OK;
}
HRESULT FlashObject::get_SeamlessTabbing(VARIANT_BOOL* value) {
  return Answer(m_seamlessTabbing, value);
}
HRESULT FlashObject::put_SeamlessTabbing(VARIANT_BOOL value) {
  m_seamlessTabbing = value;
  return S_OK;
}
HRESULT FlashObject::get_Profile(VARIANT_BOOL* value) { return Answer(m_profile, value); }
HRESULT FlashObject::put_Profile(VARIANT_BOOL value) {
  m_profile = value;
  return S_OK;
}
HRESULT FlashObject::get_ProfilePort(long* value) { return Answer(m_profilePort, value); }
HRESULT FlashObject::put_ProfilePort(long value) {
  m_profilePort = value;
  return S_OK;
}
HRESULT FlashObject::get_WMode(BSTR* value) { return m_wmode.CopyTo(value); }
HRESULT FlashObject::put_WMode(BSTR value) {
  m_wmode.Set(value);
  return S_OK;
}
HRESULT FlashObject::get_SAlign(BSTR* value) { return m_salign.CopyTo(value); }
HRESULT FlashObject::put_SAlign(BSTR value) {
  m_salign.Set(value);
  return S_OK;
}
HRESULT FlashObject::get_Base(BSTR* value) { return m_base.CopyTo(value); }
HRESULT FlashObject::put_Base(BSTR value) {
  m_base.Set(value);
  return S_OK;
}
HRESULT FlashObject::get_Scale(BSTR* value) { return m_scale.CopyTo(value); }
HRESULT FlashObject::put_Scale(BSTR value) {
  m_scale.Set(value);
  return S_OK;
}
HRESULT FlashObject::get_BGColor(BSTR* value) { return m_bgcolor.CopyTo(value); }
HRESULT FlashObject::put_BGColor(BSTR value) {
  m_bgcolor.Set(value);
  return S_OK;
}
HRESULT FlashObject::get_Quality2(BSTR* value) { return m_quality2.CopyTo(value); }
HRESULT FlashObject::put_Quality2(BSTR value) {
  m_quality2.Set(value);
  return S_OK;
}
HRESULT FlashObject::get_SWRemote(BSTR* value) { return m_swRemote.CopyTo(value); }
HRESULT FlashObject::put_SWRemote(BSTR value) {
  m_swRemote.Set(value);
  return S_OK;
}
HRESULT FlashObject::get_FlashVars(BSTR* value) { return m_flashVars.CopyTo(value); }
HRESULT FlashObject::put_FlashVars(BSTR value) {
  m_flashVars.Set(value);
  return S_OK;
}
HRESULT FlashObject::get_AllowScriptAccess(BSTR* value) {
  return m_allowScriptAccess.CopyTo(value);
}
HRESULT FlashObject::put_AllowScriptAccess(BSTR value) {
  m_allowScriptAccess.Set(value);
  return S_OK;
}
HRESULT FlashObject::get_MovieData(BSTR* value) { return m_movieData.CopyTo(value); }
HRESULT FlashObject::put_MovieData(BSTR value) {
  m_movieData.Set(value);
  return S_OK;
}
HRESULT FlashObject::get_ProfileAddress(BSTR* value) { return m_profileAddress.CopyTo(value); }
HRESULT FlashObject::put_ProfileAddress(BSTR value) {
  m_profileAddress.Set(value);
  return S_OK;
}
HRESULT FlashObject::get_AllowNetworking(BSTR* value) { return m_allowNetworking.CopyTo(value); }
HRESULT FlashObject::put_AllowNetworking(BSTR value) {
  m_allowNetworking.Set(value);
  return S_OK;
}
HRESULT FlashObject::get_AllowFullScreen(BSTR* value) { return m_allowFullScreen.CopyTo(value); }
HRESULT FlashObject::put_AllowFullScreen(BSTR value) {
  m_allowFullScreen.Set(value);
  return S_OK;
}

// Hands out the held pointer with an added reference that the caller must release. When nothing is
// held it gives null and still returns S_OK.
HRESULT FlashObject::get_InlineData(IUnknown** data) {
  if (!data) return E_POINTER;
  *data = m_inlineData;
  if (m_inlineData) m_inlineData->AddRef();
  return S_OK;
}

// AddRef on the new pointer comes before Release of the old one, so putting the same object again
// cannot drop its last reference midway.
HRESULT FlashObject::put_InlineData(IUnknown* data) {
  if (data) data->AddRef();
  if (m_inlineData) m_inlineData->Release();
  m_inlineData = data;
  return S_OK;
}

// What the movie says.
HRESULT FlashObject::get_ReadyState(long* state) { return Answer(m_readyState, state); }
// Before any movie loads this reads 0, not Movie::Frames' default of 1, which applies only to a
// loaded movie without a "frames" line.
HRESULT FlashObject::get_TotalFrames(long* frames) {
  return Answer(m_movie.loaded() ? m_movie.Frames() : 0L, frames);
}
HRESULT FlashObject::PercentLoaded(long* percent) { return Answer(m_percentLoaded, percent); }
HRESULT FlashObject::FlashVersion(long* version) { return Answer(ModuleFlashVersion(), version); }
HRESULT FlashObject::CurrentFrame(long* frame) { return Answer(m_frame, frame); }
HRESULT FlashObject::IsPlaying(VARIANT_BOOL* playing) { return Answer(m_playing, playing); }
// Frames count from 0 here: with "frames 5", frames 0 to 4 are loaded and 5 is not. No frame is
// loaded before a movie is.
HRESULT FlashObject::FrameLoaded(long frame, VARIANT_BOOL* loaded) {
  const bool inMovie = m_movie.loaded() && frame >= 0 && frame < m_movie.Frames();
  return Answer<VARIANT_BOOL>(inMovie ? VARIANT_TRUE : VARIANT_FALSE, loaded);
}

// Playing: the frame counter moves only as told; Play sounds the two tones.
HRESULT FlashObject::Play() {
  // Tones sound on every call, even when already playing, and the frame counter does not advance.
  m_playing = VARIANT_TRUE;
  PlayTones();
  return S_OK;
}
HRESULT FlashObject::Stop() {
  m_playing = VARIANT_FALSE;
  return S_OK;
}
HRESULT FlashObject::StopPlay() { return Stop(); }
HRESULT FlashObject::Back() {
  // Stops at 0, and a negative frame set by GotoFrame is left where it is.
  if (m_frame > 0) --m_frame;
  return S_OK;
}
HRESULT FlashObject::Forward() {
  // Stops at the last frame: with 3 frames, Forward from 2 stays at 2. Without a movie, Frames()
  // reads 1, so the counter never leaves 0.
  if (m_frame + 1 < m_movie.Frames()) ++m_frame;
  return S_OK;
}
HRESULT FlashObject::Rewind() {
  m_frame = 0;
  return S_OK;
}
HRESULT FlashObject::GotoFrame(long frame) {
  m_frame = frame;
  return S_OK;
}
// Zoom and pan requests are accepted and change nothing.
HRESULT FlashObject::SetZoomRect(long, long, long, long) { return S_OK; }
HRESULT FlashObject::Zoom(int) { return S_OK; }
HRESULT FlashObject::Pan(long, long, int) { return S_OK; }

// Loads run in the call.
HRESULT FlashObject::get_Movie(BSTR* path) { return m_moviePath.CopyTo(path); }
// The path is stored before loading, so get_Movie answers it even when the load fails. The result
// is Load's.
HRESULT FlashObject::put_Movie(BSTR path) {
  m_moviePath.Set(path);
  return Load(path);
}
// Only layer 0 changes what get_Movie answers; any other layer still loads into the one movie.
HRESULT FlashObject::LoadMovie(int layer, BSTR url) {
  if (layer == 0) m_moviePath.Set(url);
  return Load(url);
}

// Targets are not told apart: every target is the one movie.
HRESULT FlashObject::TGotoFrame(BSTR, long frame) { return GotoFrame(frame); }
// The label's lines run inside the call, and the frame counter is not moved. A label the movie
// lacks runs nothing, and the call still returns S_OK.
HRESULT FlashObject::TGotoLabel(BSTR, BSTR label) {
  RunMovieLines(label);
  return S_OK;
}
HRESULT FlashObject::TCallLabel(BSTR, BSTR label) {
  RunMovieLines(label);
  return S_OK;
}
HRESULT FlashObject::TCurrentFrame(BSTR, long* frame) { return CurrentFrame(frame); }
// No label is tracked, so the answer is always a newly allocated empty string that the caller
// frees.
HRESULT FlashObject::TCurrentLabel(BSTR, BSTR* label) {
  if (!label) return E_POINTER;
  *label = SysAllocString(L"");
  return *label ? S_OK : E_OUTOFMEMORY;
}
HRESULT FlashObject::TPlay(BSTR) { return Play(); }
HRESULT FlashObject::TStopPlay(BSTR) { return Stop(); }
HRESULT FlashObject::TCallFrame(BSTR, int) { return S_OK; }
HRESULT FlashObject::TSetProperty(BSTR, int, BSTR) { return S_OK; }
// Property reads answer an empty string or 0, and property writes are dropped.
HRESULT FlashObject::TGetProperty(BSTR, int, BSTR* value) {
  if (!value) return E_POINTER;
  *value = SysAllocString(L"");
  return *value ? S_OK : E_OUTOFMEMORY;
}
HRESULT FlashObject::TSetPropertyNum(BSTR, int, double) { return S_OK; }
HRESULT FlashObject::TGetPropertyNum(BSTR, int, double* value) { return Answer(0.0, value); }
HRESULT FlashObject::TGetPropertyAsNumber(BSTR, int, double* value) { return Answer(0.0, value); }

// Variables::Set fails only when 64 other names fill the table, and E_OUTOFMEMORY is what reports
// that.
HRESULT FlashObject::SetVariable(BSTR name, BSTR value) {
  return m_variables.Set(name, value) ? S_OK : E_OUTOFMEMORY;
}

// An unknown variable reads as "", as in a Flash control.
HRESULT FlashObject::GetVariable(BSTR name, BSTR* value) {
  // An unknown name answers a newly allocated empty string, which the caller frees.
  const Text* found = m_variables.Find(name);
  if (found) return found->CopyTo(value);
  if (!value) return E_POINTER;
  *value = SysAllocString(L"");
  return *value ? S_OK : E_OUTOFMEMORY;
}

// Accepts decimal digits only: "42" gives 42, while "", "-3", "4x" and a missing name give 0. The
// bound is checked before each digit, so "16777216" is returned but "167772160" gives 0, which
// keeps the result within 167772159.
long FlashObject::NumberVariable(const wchar_t* name) const {
  const Text* found = m_variables.Find(name);
  const wchar_t* digit = found ? found->value() : nullptr;
  if (!digit || !*digit) return 0;
  long number = 0;
  for (; *digit; ++digit) {
    if (*digit < L'0' || *digit > L'9' || number > 0xFFFFFF) return 0;
    number = number * 10 + (*digit - L'0');
  }
  return number;
}

// An exact match through SameText; a missing name is false.
bool FlashObject::VariableIs(const wchar_t* name, const wchar_t* value) const {
  const Text* found = m_variables.Find(name);
  return found && SameText(found->value(), value);
}

// Answered by the movie's callback of the invoke name; a name it has no callback for fails,
// as a call to a function the movie did not offer does.
HRESULT FlashObject::CallFunction(BSTR request, BSTR* response) {
  // The response is cleared first, so every failure leaves null rather than an earlier value.
  if (!response) return E_POINTER;
  *response = nullptr;
  const char* text = nullptr;
  int length = 0;
  // Fails when the request has no name="..." or the movie has no callback line for it. Without a
  // movie, no line is read, so this also fails.
  if (!m_movie.FindCallback(request, &text, &length)) return E_FAIL;
  Text answer;
  // The response points into the movie's UTF-8 bytes and is not nul-terminated, so its length is
  // passed and the text is widened here.
  answer.SetUtf8(text, length);
  return answer.CopyTo(response);
}

HRESULT FlashObject::SetReturnValue(BSTR value) {
  // The value is stored as a movie variable under a fixed name, so a later GetVariable or
  // NumberVariable of that name reads it. It shares the 64-entry limit.
  wchar_t name[] = L"" VORN_STANDIN_RETURN_VALUE_VARIABLE;
  return m_variables.Set(name, value) ? S_OK : E_OUTOFMEMORY;
}

// Both security switches are accepted and change nothing.
HRESULT FlashObject::EnforceLocalSecurity() { return S_OK; }
HRESULT FlashObject::DisableLocalSecurity() { return S_OK; }

}  // namespace standin
