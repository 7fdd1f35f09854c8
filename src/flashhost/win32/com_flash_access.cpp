/*
 * Adapts the Flash control's IShockwaveFlash to the host's IFlashObjectAccess by plain forwarding:
 * each method converts its arguments, calls the matching interface method and returns its HRESULT
 * unchanged. Text goes in as a BSTR made by Text from UTF-8 and comes back through GetText.
 * Booleans pass through ToVariantBool and GetBoolean, and numbers come back through GetNumber. The
 * SWRemote and Stacking accessors are not called by name but through GetTextAt and PutTextAt,
 * which index the object's function table directly. Out arguments are written only when the call
 * succeeds, so on failure the caller's value stays as it was.
 */
#include "flashhost/win32/com_flash_access.h"

#include <functional>

#include "flashhost/win32/win32_text.h"

namespace flashhost::win32 {

namespace {

// Where the version-dependent text accessors sit (slots 0-6 are IUnknown and IDispatch).
constexpr int kSWRemoteSlotFlash4And5 = 73;  // get; put follows
// For k73And74 the getter is slot 73 and the setter slot 74; for the other generation the getter
// is slot 74 and the setter 75, so slot 74 is a setter in one generation and a getter in the
// other.
constexpr int kSWRemoteSlotFlash7 = 74;
// Stacking is read at slot 75 and written at slot 76, with no choice of generation.
constexpr int kStackingSlotFlash5 = 75;

// A BSTR of UTF-8 text for the length of a call.
class Text {
 public:
  // The UTF-8 text is widened and copied into a new BSTR; callers build a Text as a temporary
  // inside the call expression, so the BSTR lives until the forwarded call returns and is freed
  // right after.
  explicit Text(const std::string& text) : m_value(SysAllocString(Utf8ToWide(text).c_str())) {}
  // Copying is deleted because two copies would free the same BSTR.
  Text(const Text&) = delete;
  Text& operator=(const Text&) = delete;
  ~Text() { SysFreeString(m_value); }
  // Converts implicitly so a Text can be passed wherever the interface wants a BSTR; the callee
  // only borrows it, as for any COM in-parameter.
  operator BSTR() const { return m_value; }

 private:
  BSTR m_value;
};

// VARIANT_TRUE is all bits set (-1), not 1, which is why a plain cast from bool is not used.
VARIANT_BOOL ToVariantBool(bool value) { return value ? VARIANT_TRUE : VARIANT_FALSE; }

// Runs `get` with a fresh null BSTR and, on success, converts it to UTF-8 by its stored length, so
// embedded nulls are kept and a null answer becomes an empty string.
HResult GetText(std::string* text, const std::function<HRESULT(BSTR*)>& get) {
  BSTR value = nullptr;
  const HRESULT result = get(&value);
  if (SUCCEEDED(result)) *text = value ? WideToUtf8(std::wstring(value, SysStringLen(value))) : "";
  // Freed on every path, failure included, so a value the callee did set is not leaked; freeing a
  // null BSTR does nothing.
  SysFreeString(value);
  return result;
}

HResult GetBoolean(bool* value, const std::function<HRESULT(VARIANT_BOOL*)>& get) {
  VARIANT_BOOL answer = VARIANT_FALSE;
  const HRESULT result = get(&answer);
  // Any nonzero answer counts as true, not only VARIANT_TRUE; `answer` starts false, so a success
  // that leaves it untouched reads false.
  if (SUCCEEDED(result)) *value = answer != VARIANT_FALSE;
  return result;
}

// T is the type the interface declares for the out argument (long or int); both are 32 bits on
// Windows, so the cast to int32_t keeps the value.
template <typename T>
HResult GetNumber(std::int32_t* value, const std::function<HRESULT(T*)>& get) {
  T answer = 0;
  const HRESULT result = get(&answer);
  if (SUCCEEDED(result)) *value = static_cast<std::int32_t>(answer);
  return result;
}

}  // namespace

// Takes a reference of its own so the interface outlives the caller's; `flash` must not be null,
// as it is dereferenced without a check.
ComFlashAccess::ComFlashAccess(IShockwaveFlash* flash) : m_flash(flash) { m_flash->AddRef(); }
// Balances the constructor's AddRef; copying is deleted in the header, so no second object
// releases the same reference.
ComFlashAccess::~ComFlashAccess() { m_flash->Release(); }

HResult ComFlashAccess::GetTextAt(int slot, std::string* text) {
  using Getter = HRESULT(STDMETHODCALLTYPE*)(IShockwaveFlash*, BSTR*);
  // A COM object begins with a pointer to its function table; this reads that table and takes
  // entry `slot`, counted from 0 with IUnknown's three and IDispatch's four first.
  const auto getter = reinterpret_cast<Getter>((*reinterpret_cast<void***>(m_flash))[slot]);
  // The entry is called as a free function with the object passed first, which is how a stdcall
  // COM method receives its this pointer.
  return GetText(text, [&](BSTR* out) { return getter(m_flash, out); });
}

HResult ComFlashAccess::PutTextAt(int slot, const std::string& text) {
  using Putter = HRESULT(STDMETHODCALLTYPE*)(IShockwaveFlash*, BSTR);
  const auto putter = reinterpret_cast<Putter>((*reinterpret_cast<void***>(m_flash))[slot]);
  // The Text temporary holds the BSTR until the putter returns.
  return putter(m_flash, Text(text));
}

HResult ComFlashAccess::GetSWRemote(SWRemoteSlots slots, std::string* remote) {
  // Example: k73And74 reads slot 73; any other value reads slot 74.
  return GetTextAt(slots == SWRemoteSlots::k73And74 ? kSWRemoteSlotFlash4And5 : kSWRemoteSlotFlash7,
                   remote);
}
HResult ComFlashAccess::PutSWRemote(SWRemoteSlots slots, const std::string& remote) {
  // The setter sits one past the getter: 74 for k73And74, 75 otherwise.
  return PutTextAt(
      (slots == SWRemoteSlots::k73And74 ? kSWRemoteSlotFlash4And5 : kSWRemoteSlotFlash7) + 1,
      remote);
}
HResult ComFlashAccess::GetStacking(std::string* stacking) {
  return GetTextAt(kStackingSlotFlash5, stacking);
}
HResult ComFlashAccess::PutStacking(const std::string& stacking) {
  // Written at slot 76.
  return PutTextAt(kStackingSlotFlash5 + 1, stacking);
}

HResult ComFlashAccess::SetZoomRect(std::int32_t left, std::int32_t top, std::int32_t right,
                                    std::int32_t bottom) {
  return m_flash->SetZoomRect(left, top, right, bottom);
}
HResult ComFlashAccess::Pan(std::int32_t x, std::int32_t y, std::int32_t mode) {
  return m_flash->Pan(x, y, mode);
}
HResult ComFlashAccess::FrameLoaded(std::int32_t frame, bool* loaded) {
  return GetBoolean(loaded, [&](VARIANT_BOOL* out) { return m_flash->FrameLoaded(frame, out); });
}
HResult ComFlashAccess::LoadMovie(std::int32_t layer, const std::string& url) {
  // The Text temporary lasts until this call returns, so the URL's BSTR stays valid for the whole
  // call.
  return m_flash->LoadMovie(layer, Text(url));
}
HResult ComFlashAccess::TGotoFrame(const std::string& target, std::int32_t frame) {
  return m_flash->TGotoFrame(Text(target), frame);
}
HResult ComFlashAccess::TGotoLabel(const std::string& target, const std::string& label) {
  // One Text temporary per argument; both are freed once the call returns.
  return m_flash->TGotoLabel(Text(target), Text(label));
}
HResult ComFlashAccess::TCurrentFrame(const std::string& target, std::int32_t* frame) {
  // The control answers in a long; GetNumber copies it to the int32_t out argument only if the
  // call succeeds.
  return GetNumber<long>(frame,
                         [&](long* out) { return m_flash->TCurrentFrame(Text(target), out); });
}
HResult ComFlashAccess::TCurrentLabel(const std::string& target, std::string* label) {
  // The Text for the target is built inside the lambda, so it lives only for the call GetText
  // makes.
  return GetText(label, [&](BSTR* out) { return m_flash->TCurrentLabel(Text(target), out); });
}
HResult ComFlashAccess::TPlay(const std::string& target) { return m_flash->TPlay(Text(target)); }
HResult ComFlashAccess::TStopPlay(const std::string& target) {
  return m_flash->TStopPlay(Text(target));
}
HResult ComFlashAccess::SetVariable(const std::string& name, const std::string& value) {
  return m_flash->SetVariable(Text(name), Text(value));
}
HResult ComFlashAccess::GetVariable(const std::string& name, std::string* value) {
  // The value comes back as a BSTR the control allocates; GetText converts and frees it, and
  // leaves *value alone on failure.
  return GetText(value, [&](BSTR* out) { return m_flash->GetVariable(Text(name), out); });
}
HResult ComFlashAccess::TSetProperty(const std::string& target, std::int32_t property,
                                     const std::string& value) {
  return m_flash->TSetProperty(Text(target), property, Text(value));
}
HResult ComFlashAccess::TGetProperty(const std::string& target, std::int32_t property,
                                     std::string* value) {
  return GetText(value,
                 [&](BSTR* out) { return m_flash->TGetProperty(Text(target), property, out); });
}
HResult ComFlashAccess::TCallFrame(const std::string& target, std::int32_t frame) {
  return m_flash->TCallFrame(Text(target), frame);
}
HResult ComFlashAccess::TCallLabel(const std::string& target, const std::string& label) {
  return m_flash->TCallLabel(Text(target), Text(label));
}
HResult ComFlashAccess::TSetPropertyNum(const std::string& target, std::int32_t property,
                                        double value) {
  return m_flash->TSetPropertyNum(Text(target), property, value);
}
HResult ComFlashAccess::TGetPropertyNum(const std::string& target, std::int32_t property,
                                        double* value) {
  // Unlike the text and boolean getters, this passes the caller's double straight through, so
  // whether it is written on failure depends on the control, not on this class.
  return m_flash->TGetPropertyNum(Text(target), property, value);
}
HResult ComFlashAccess::TGetPropertyAsNumber(const std::string& target, std::int32_t property,
                                             double* value) {
  return m_flash->TGetPropertyAsNumber(Text(target), property, value);
}
HResult ComFlashAccess::CallFunction(const std::string& request, std::string* response) {
  return GetText(response, [&](BSTR* out) { return m_flash->CallFunction(Text(request), out); });
}
HResult ComFlashAccess::SetReturnValue(const std::string& value) {
  return m_flash->SetReturnValue(Text(value));
}

HResult ComFlashAccess::GetReadyState(std::int32_t* state) {
  return GetNumber<long>(state, [&](long* value) { return m_flash->get_ReadyState(value); });
}
HResult ComFlashAccess::GetTotalFrames(std::int32_t* frames) {
  return GetNumber<long>(frames, [&](long* value) { return m_flash->get_TotalFrames(value); });
}
HResult ComFlashAccess::GetQuality(std::int32_t* quality) {
  // Quality, ScaleMode and AlignMode have int out arguments in the interface, hence GetNumber<int>
  // rather than long.
  return GetNumber<int>(quality, [&](int* value) { return m_flash->get_Quality(value); });
}
HResult ComFlashAccess::GetScaleMode(std::int32_t* mode) {
  return GetNumber<int>(mode, [&](int* value) { return m_flash->get_ScaleMode(value); });
}
HResult ComFlashAccess::GetAlignMode(std::int32_t* mode) {
  return GetNumber<int>(mode, [&](int* value) { return m_flash->get_AlignMode(value); });
}
HResult ComFlashAccess::GetBackgroundColor(std::int32_t* color) {
  return GetNumber<long>(color, [&](long* value) { return m_flash->get_BackgroundColor(value); });
}
HResult ComFlashAccess::GetFrameNum(std::int32_t* frame) {
  return GetNumber<long>(frame, [&](long* value) { return m_flash->get_FrameNum(value); });
}
HResult ComFlashAccess::CurrentFrame(std::int32_t* frame) {
  return GetNumber<long>(frame, [&](long* value) { return m_flash->CurrentFrame(value); });
}
HResult ComFlashAccess::PercentLoaded(std::int32_t* percent) {
  return GetNumber<long>(percent, [&](long* value) { return m_flash->PercentLoaded(value); });
}
HResult ComFlashAccess::FlashVersion(std::int32_t* version) {
  return GetNumber<long>(version, [&](long* value) { return m_flash->FlashVersion(value); });
}
// Setters pass the int32_t straight through; it converts to the interface's int or long without
// change.
HResult ComFlashAccess::PutQuality(std::int32_t quality) { return m_flash->put_Quality(quality); }
HResult ComFlashAccess::PutScaleMode(std::int32_t mode) { return m_flash->put_ScaleMode(mode); }
HResult ComFlashAccess::PutAlignMode(std::int32_t mode) { return m_flash->put_AlignMode(mode); }
HResult ComFlashAccess::PutBackgroundColor(std::int32_t color) {
  return m_flash->put_BackgroundColor(color);
}
HResult ComFlashAccess::PutFrameNum(std::int32_t frame) { return m_flash->put_FrameNum(frame); }
HResult ComFlashAccess::Zoom(std::int32_t factor) { return m_flash->Zoom(factor); }
HResult ComFlashAccess::GotoFrame(std::int32_t frame) { return m_flash->GotoFrame(frame); }
HResult ComFlashAccess::GetPlaying(bool* value) {
  return GetBoolean(value, [&](VARIANT_BOOL* out) { return m_flash->get_Playing(out); });
}
HResult ComFlashAccess::GetLoop(bool* value) {
  return GetBoolean(value, [&](VARIANT_BOOL* out) { return m_flash->get_Loop(out); });
}
HResult ComFlashAccess::IsPlaying(bool* value) {
  return GetBoolean(value, [&](VARIANT_BOOL* out) { return m_flash->IsPlaying(out); });
}
HResult ComFlashAccess::GetMenu(bool* value) {
  return GetBoolean(value, [&](VARIANT_BOOL* out) { return m_flash->get_Menu(out); });
}
HResult ComFlashAccess::GetDeviceFont(bool* value) {
  return GetBoolean(value, [&](VARIANT_BOOL* out) { return m_flash->get_DeviceFont(out); });
}
HResult ComFlashAccess::GetEmbedMovie(bool* value) {
  return GetBoolean(value, [&](VARIANT_BOOL* out) { return m_flash->get_EmbedMovie(out); });
}
HResult ComFlashAccess::PutPlaying(bool value) {
  // Converted so true reaches the control as VARIANT_TRUE.
  return m_flash->put_Playing(ToVariantBool(value));
}
HResult ComFlashAccess::PutLoop(bool value) { return m_flash->put_Loop(ToVariantBool(value)); }
HResult ComFlashAccess::PutMenu(bool value) { return m_flash->put_Menu(ToVariantBool(value)); }
HResult ComFlashAccess::PutDeviceFont(bool value) {
  return m_flash->put_DeviceFont(ToVariantBool(value));
}
HResult ComFlashAccess::PutEmbedMovie(bool value) {
  return m_flash->put_EmbedMovie(ToVariantBool(value));
}
HResult ComFlashAccess::GetMovie(std::string* text) {
  return GetText(text, [&](BSTR* out) { return m_flash->get_Movie(out); });
}
// Movie and the other text properties follow one pattern: the setter passes a Text temporary and
// the getter goes through GetText.
HResult ComFlashAccess::PutMovie(const std::string& text) { return m_flash->put_Movie(Text(text)); }
HResult ComFlashAccess::GetWMode(std::string* text) {
  return GetText(text, [&](BSTR* out) { return m_flash->get_WMode(out); });
}
HResult ComFlashAccess::PutWMode(const std::string& text) { return m_flash->put_WMode(Text(text)); }
HResult ComFlashAccess::GetSAlign(std::string* text) {
  return GetText(text, [&](BSTR* out) { return m_flash->get_SAlign(out); });
}
HResult ComFlashAccess::PutSAlign(const std::string& text) {
  return m_flash->put_SAlign(Text(text));
}
HResult ComFlashAccess::GetBase(std::string* text) {
  return GetText(text, [&](BSTR* out) { return m_flash->get_Base(out); });
}
HResult ComFlashAccess::PutBase(const std::string& text) { return m_flash->put_Base(Text(text)); }
HResult ComFlashAccess::GetScale(std::string* text) {
  return GetText(text, [&](BSTR* out) { return m_flash->get_Scale(out); });
}
HResult ComFlashAccess::PutScale(const std::string& text) { return m_flash->put_Scale(Text(text)); }
HResult ComFlashAccess::GetBGColor(std::string* text) {
  return GetText(text, [&](BSTR* out) { return m_flash->get_BGColor(out); });
}
HResult ComFlashAccess::PutBGColor(const std::string& text) {
  return m_flash->put_BGColor(Text(text));
}
HResult ComFlashAccess::GetQuality2(std::string* text) {
  return GetText(text, [&](BSTR* out) { return m_flash->get_Quality2(out); });
}
HResult ComFlashAccess::PutQuality2(const std::string& text) {
  return m_flash->put_Quality2(Text(text));
}
HResult ComFlashAccess::GetFlashVars(std::string* text) {
  return GetText(text, [&](BSTR* out) { return m_flash->get_FlashVars(out); });
}
HResult ComFlashAccess::PutFlashVars(const std::string& text) {
  return m_flash->put_FlashVars(Text(text));
}
HResult ComFlashAccess::GetAllowScriptAccess(std::string* text) {
  return GetText(text, [&](BSTR* out) { return m_flash->get_AllowScriptAccess(out); });
}
HResult ComFlashAccess::PutAllowScriptAccess(const std::string& text) {
  return m_flash->put_AllowScriptAccess(Text(text));
}
HResult ComFlashAccess::GetMovieData(std::string* text) {
  return GetText(text, [&](BSTR* out) { return m_flash->get_MovieData(out); });
}
HResult ComFlashAccess::PutMovieData(const std::string& text) {
  return m_flash->put_MovieData(Text(text));
}
// Playback commands take no arguments and return the control's HRESULT unchanged.
HResult ComFlashAccess::Play() { return m_flash->Play(); }
HResult ComFlashAccess::Stop() { return m_flash->Stop(); }
HResult ComFlashAccess::Back() { return m_flash->Back(); }
HResult ComFlashAccess::Forward() { return m_flash->Forward(); }
HResult ComFlashAccess::Rewind() { return m_flash->Rewind(); }
HResult ComFlashAccess::StopPlay() { return m_flash->StopPlay(); }

}  // namespace flashhost::win32
