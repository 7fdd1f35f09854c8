/*
 * Wraps a Flash object's COM-style interface as the player control's own methods and properties,
 * gating each call on the generation the object reports. Most forwards first learn the effective
 * version, which asks the object its FlashVersion through the AccessQuery and caps the major
 * number at 8. That number is checked against a row of kMethods, which gives a minimum version, or
 * a row of kProperties, which gives a bit mask of versions. Most methods route through CallMethod,
 * which turns a negative result into a thrown Error carrying the code. Properties route through
 * Get and Put, which fall back to m_cache, the last value set, whenever the object is absent, too
 * old, lacks the property or refuses.
 */
#include "flashhost/flash_forwards.h"

#include <algorithm>
#include <cstdio>

namespace flashhost {

namespace {

// The generations the control tells apart; anything newer speaks as the last of them.
constexpr int kOldestVersion = 3;
// GetEffectiveVersion caps at this, so a Flash 10 object is treated as 8 and passes every check
// Flash 8 passes; the cap also bounds which bits VersionBit is asked for.
constexpr int kNewestVersion = 8;

// One bit per version in a 16-bit mask, so versions 0 to 15 fit; Get and Put call it only after
// ruling out anything below kOldestVersion, and the cap keeps it at 8 or less.
constexpr std::uint16_t VersionBit(int version) { return std::uint16_t(1u << version); }

// Bits 3 through 8 set, 0x1F8, for the properties every served generation has.
constexpr std::uint16_t kFlash3To8 =
    VersionBit(3) | VersionBit(4) | VersionBit(5) | VersionBit(6) | VersionBit(7) | VersionBit(8);

// A row of kProperties; its index is the Property's value, so the table order must stay in step
// with the enum.
struct PropertyRow {
  const char* name;
  std::uint16_t versions;  // bit n: forwarded when the effective version is n
};

// A row of kMethods, indexed by the Method's value; CallMethod skips the call when the effective
// version is below minimumVersion.
struct MethodRow {
  const char* name;
  int minimumVersion;
};

// Follows the COM rule that a result with the sign bit set is a failure, so a positive code such
// as S_FALSE counts as success.
bool Failed(HResult result) { return result < 0; }

// Formats a result as eight hex digits for error messages; the cast keeps a negative code's bit
// pattern, e.g. -1 gives "0xFFFFFFFF". The 16-byte buffer holds those 10 characters and the
// terminator.
std::string CodeText(HResult code) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(code));
  return text;
}

// Chooses the slot pair the object's SWRemote accessors use. Per kProperties only versions 4, 5, 7
// and 8 reach here, so 4 and 5 take k73And74 and 7 and 8 take k74And75.
SWRemoteSlots SWRemoteSlotsOf(int version) {
  return version <= 5 ? SWRemoteSlots::k73And74 : SWRemoteSlots::k74And75;
}

}  // namespace

// Each enumerator indexes kProperties by position; a new one needs its row at the same place, or
// Get and Put read the wrong mask.
enum class FlashForwards::Property {
  kMovie,
  kFrameNum,
  kPlaying,
  kQuality,
  kScaleMode,
  kAlignMode,
  kBackgroundColor,
  kLoop,
  kWMode,
  kSAlign,
  kMenu,
  kBase,
  kScale,
  kDeviceFont,
  kEmbedMovie,
  kBGColor,
  kQuality2,
  kSWRemote,
  kStacking,
  kFlashVars,
  kAllowScriptAccess,
  kMovieData,
};

namespace {

// In the order of FlashForwards::Property.
constexpr PropertyRow kProperties[] = {
    {"Movie", kFlash3To8},
    {"FrameNum", kFlash3To8},
    {"Playing", kFlash3To8},
    {"Quality", kFlash3To8},
    {"ScaleMode", kFlash3To8},
    {"AlignMode", kFlash3To8},
    {"BackgroundColor", kFlash3To8},
    {"Loop", kFlash3To8},
    {"WMode", kFlash3To8},
    {"SAlign", kFlash3To8},
    {"Menu", kFlash3To8},
    {"Base", kFlash3To8},
    {"Scale", kFlash3To8},
    {"DeviceFont", kFlash3To8},
    {"EmbedMovie", kFlash3To8},
    {"BGColor", kFlash3To8},
    {"Quality2", kFlash3To8},
    // Flash 6 dropped it and Flash 7 brought it back one slot further on.
    {"SWRemote", VersionBit(4) | VersionBit(5) | VersionBit(7) | VersionBit(8)},
    {"Stacking", VersionBit(5)},
    {"FlashVars", VersionBit(7) | VersionBit(8)},
    {"AllowScriptAccess", VersionBit(7) | VersionBit(8)},
    {"MovieData", VersionBit(7) | VersionBit(8)},
};

}  // namespace

// Each enumerator indexes kMethods by position; a new method needs its row at the same place, or
// CallMethod checks the wrong minimum and names the wrong method in errors.
enum class FlashForwards::Method {
  kSetZoomRect,
  kZoom,
  kPan,
  kPlay,
  kStop,
  kBack,
  kForward,
  kRewind,
  kStopPlay,
  kGotoFrame,
  kCurrentFrame,
  kIsPlaying,
  kPercentLoaded,
  kFrameLoaded,
  kLoadMovie,
  kTGotoFrame,
  kTGotoLabel,
  kTCurrentFrame,
  kTCurrentLabel,
  kTPlay,
  kTStopPlay,
  kSetVariable,
  kGetVariable,
  kTSetProperty,
  kTGetProperty,
  kTCallFrame,
  kTCallLabel,
  kTSetPropertyNum,
  kTGetPropertyNum,
  kTGetPropertyAsNumber,
  kCallFunction,
  kSetReturnValue,
  kReadyState,
  kTotalFrames,
};

namespace {

// In the order of FlashForwards::Method. FlashVersion has none: it is always asked.
constexpr MethodRow kMethods[] = {
    {"SetZoomRect", 3},
    {"Zoom", 3},
    {"Pan", 3},
    {"Play", 3},
    {"Stop", 3},
    {"Back", 3},
    {"Forward", 3},
    {"Rewind", 3},
    {"StopPlay", 3},
    {"GotoFrame", 3},
    {"CurrentFrame", 3},
    {"IsPlaying", 3},
    {"PercentLoaded", 3},
    {"FrameLoaded", 3},
    {"LoadMovie", 3},
    {"TGotoFrame", 3},
    {"TGotoLabel", 3},
    {"TCurrentFrame", 3},
    {"TCurrentLabel", 3},
    {"TPlay", 3},
    {"TStopPlay", 3},
    {"SetVariable", 4},
    {"GetVariable", 4},
    {"TSetProperty", 4},
    {"TGetProperty", 4},
    {"TCallFrame", 4},
    {"TCallLabel", 4},
    {"TSetPropertyNum", 4},
    {"TGetPropertyNum", 4},
    {"TGetPropertyAsNumber", 7},
    {"CallFunction", 8},
    {"SetReturnValue", 8},
    {"ReadyState", 3},
    {"TotalFrames", 3},
};

}  // namespace

// Reads the major version from bits 16 to 23 of FlashVersion's answer, e.g. 0x00090010 gives 9.
// Without an object it returns -1 before asking; otherwise any throw from FlashVersion, for a
// missing interface or a failed call, passes through.
int FlashForwards::GetMajorVersion() {
  if (!m_query) return -1;
  return (FlashVersion() >> 16) & 0xFF;
}

// Without an object min(-1, 8) is -1, below every method's minimum and below kOldestVersion, so
// every gated forward stays inert; with Flash 9 the answer is 8.
int FlashForwards::GetEffectiveVersion() { return std::min(GetMajorVersion(), kNewestVersion); }

// The non-throwing form Get and Put use: a failed version query becomes std::nullopt, with the
// Error copied out when the caller gives somewhere to put it.
std::optional<int> FlashForwards::EffectiveVersion(Error* error) {
  try {
    return GetEffectiveVersion();
  } catch (const Error& e) {
    if (error) *error = e;
    return std::nullopt;
  }
}

// Runs the query afresh on each call, so nothing is held between forwards; the pointer is not
// released here, since per AccessQuery the query keeps the interface alive.
IFlashObjectAccess* FlashForwards::Access(Error* error) {
  if (!m_query) {
    Error::Set(error, "no Flash object");
    return nullptr;
  }
  IFlashObjectAccess* access = nullptr;
  const HResult result = m_query(&access);
  // A success code with a null pointer also counts as missing; the Error's code then becomes
  // kENoInterface, not the success value, so code() still reports a failure.
  if (Failed(result) || !access) {
    if (error)
      *error = Error("the Flash object offers no IShockwaveFlash (" + CodeText(result) + ")",
                     Failed(result) ? result : kENoInterface);
    return nullptr;
  }
  return access;
}

// The version check comes first, so a method too new for the object returns without querying the
// interface and the caller's output keeps its starting 0, false or empty.
void FlashForwards::CallMethod(Method method,
                               const std::function<HResult(IFlashObjectAccess&)>& call) {
  const MethodRow& row = kMethods[static_cast<int>(method)];
  // GetEffectiveVersion can itself throw when FlashVersion fails; that Error leaves here
  // unchanged, before any call is made.
  if (GetEffectiveVersion() < row.minimumVersion) return;
  Error error;
  // An object is known to be set by now, since the version was at least 3, so a null here is a
  // query failure and is raised with its code.
  IFlashObjectAccess* access = Access(&error);
  if (!access) throw error;
  const HResult result = call(*access);
  // The thrown Error carries the object's own code and the method's name from its row, e.g. "the
  // Flash object failed Play (0xFFFFFFFF)".
  if (Failed(result))
    throw Error(std::string("the Flash object failed ") + row.name + " (" + CodeText(result) + ")",
                result);
}

// Returns the object's answer only when every gate passes: an object is set, its version is known,
// is at least 3 and has the property's bit. Any other outcome returns the cached value, which is
// never updated from the object. E.g. Stacking on Flash 7 gives the last value set, since its mask
// holds only bit 5.
template <typename T>
T FlashForwards::Get(Property property, const T& cached,
                     const std::function<HResult(IFlashObjectAccess&, int, T*)>& get) {
  if (!m_query) return cached;
  // Passing nullptr discards the reason; getters never throw, so a failing FlashVersion only means
  // the cached value is returned.
  const std::optional<int> version = EffectiveVersion(nullptr);
  // Versions 0 to 2 are refused by the lower bound before the mask is consulted.
  if (!version || *version < kOldestVersion ||
      !(kProperties[static_cast<int>(property)].versions & VersionBit(*version)))
    return cached;
  IFlashObjectAccess* access = Access(nullptr);
  if (!access) return cached;
  // Value-initialized, so the default is 0, false or empty; it is returned only when the object's
  // call succeeds.
  T value{};
  // A refused call leaves the property as last set, whatever the object wrote on its way.
  return Failed(get(*access, *version, &value)) ? cached : value;
}

// Stores the value first and unconditionally, so a value set before SetFlashObject, or on a
// version lacking the property, is what the getter returns later.
template <typename T>
void FlashForwards::Put(Property property, T& cached, T value,
                        const std::function<HResult(IFlashObjectAccess&, int, const T&)>& put) {
  cached = std::move(value);
  if (!m_query) return;
  const std::optional<int> version = EffectiveVersion(nullptr);
  // The same gates as Get. When they pass, the put's result is ignored, so a refusal is never
  // reported and the cache keeps the new value.
  if (!version || *version < kOldestVersion ||
      !(kProperties[static_cast<int>(property)].versions & VersionBit(*version)))
    return;
  // The object may refuse the value; the control keeps it all the same.
  if (IFlashObjectAccess* access = Access(nullptr)) put(*access, *version, cached);
}

// ---- methods -----------------------------------------------------------------------------

void FlashForwards::SetZoomRect(std::int32_t left, std::int32_t top, std::int32_t right,
                                std::int32_t bottom) {
  // The lambdas capture the arguments by reference; that holds because CallMethod calls them at
  // once and keeps nothing.
  CallMethod(Method::kSetZoomRect,
             [&](IFlashObjectAccess& a) { return a.SetZoomRect(left, top, right, bottom); });
}

void FlashForwards::Zoom(std::int32_t factor) {
  CallMethod(Method::kZoom, [&](IFlashObjectAccess& a) { return a.Zoom(factor); });
}

void FlashForwards::Pan(std::int32_t x, std::int32_t y, std::int32_t mode) {
  CallMethod(Method::kPan, [&](IFlashObjectAccess& a) { return a.Pan(x, y, mode); });
}

void FlashForwards::Play() {
  CallMethod(Method::kPlay, [](IFlashObjectAccess& a) { return a.Play(); });
}

void FlashForwards::Stop() {
  CallMethod(Method::kStop, [](IFlashObjectAccess& a) { return a.Stop(); });
}

void FlashForwards::Back() {
  CallMethod(Method::kBack, [](IFlashObjectAccess& a) { return a.Back(); });
}

void FlashForwards::Forward() {
  CallMethod(Method::kForward, [](IFlashObjectAccess& a) { return a.Forward(); });
}

void FlashForwards::Rewind() {
  CallMethod(Method::kRewind, [](IFlashObjectAccess& a) { return a.Rewind(); });
}

void FlashForwards::StopPlay() {
  CallMethod(Method::kStopPlay, [](IFlashObjectAccess& a) { return a.StopPlay(); });
}

void FlashForwards::GotoFrame(std::int32_t frame) {
  CallMethod(Method::kGotoFrame, [&](IFlashObjectAccess& a) { return a.GotoFrame(frame); });
}

std::int32_t FlashForwards::CurrentFrame() {
  // Stays 0 when CallMethod skips the call for lack of an object or of version 3.
  std::int32_t frame = 0;
  CallMethod(Method::kCurrentFrame, [&](IFlashObjectAccess& a) { return a.CurrentFrame(&frame); });
  return frame;
}

bool FlashForwards::IsPlaying() {
  bool playing = false;
  CallMethod(Method::kIsPlaying, [&](IFlashObjectAccess& a) { return a.IsPlaying(&playing); });
  return playing;
}

std::int32_t FlashForwards::PercentLoaded() {
  std::int32_t percent = 0;
  CallMethod(Method::kPercentLoaded,
             [&](IFlashObjectAccess& a) { return a.PercentLoaded(&percent); });
  return percent;
}

bool FlashForwards::FrameLoaded(std::int32_t frame) {
  bool loaded = false;
  CallMethod(Method::kFrameLoaded,
             [&](IFlashObjectAccess& a) { return a.FrameLoaded(frame, &loaded); });
  return loaded;
}

// Goes around CallMethod, since CallMethod asks the effective version, which calls this one;
// unlike the gated methods, it throws when no object is set instead of returning quietly.
std::int32_t FlashForwards::FlashVersion() {
  Error error;
  IFlashObjectAccess* access = Access(&error);
  if (!access) throw error;
  std::int32_t version = 0;
  const HResult result = access->FlashVersion(&version);
  if (Failed(result))
    throw Error("the Flash object failed FlashVersion (" + CodeText(result) + ")", result);
  return version;
}

void FlashForwards::LoadMovie(std::int32_t layer, const std::string& url) {
  CallMethod(Method::kLoadMovie, [&](IFlashObjectAccess& a) { return a.LoadMovie(layer, url); });
}

void FlashForwards::TGotoFrame(const std::string& target, std::int32_t frame) {
  CallMethod(Method::kTGotoFrame,
             [&](IFlashObjectAccess& a) { return a.TGotoFrame(target, frame); });
}

void FlashForwards::TGotoLabel(const std::string& target, const std::string& label) {
  CallMethod(Method::kTGotoLabel,
             [&](IFlashObjectAccess& a) { return a.TGotoLabel(target, label); });
}

std::int32_t FlashForwards::TCurrentFrame(const std::string& target) {
  std::int32_t frame = 0;
  CallMethod(Method::kTCurrentFrame,
             [&](IFlashObjectAccess& a) { return a.TCurrentFrame(target, &frame); });
  return frame;
}

std::string FlashForwards::TCurrentLabel(const std::string& target) {
  std::string label;
  CallMethod(Method::kTCurrentLabel,
             [&](IFlashObjectAccess& a) { return a.TCurrentLabel(target, &label); });
  return label;
}

void FlashForwards::TPlay(const std::string& target) {
  CallMethod(Method::kTPlay, [&](IFlashObjectAccess& a) { return a.TPlay(target); });
}

void FlashForwards::TStopPlay(const std::string& target) {
  CallMethod(Method::kTStopPlay, [&](IFlashObjectAccess& a) { return a.TStopPlay(target); });
}

void FlashForwards::SetVariable(const std::string& name, const std::string& value) {
  CallMethod(Method::kSetVariable,
             [&](IFlashObjectAccess& a) { return a.SetVariable(name, value); });
}

std::string FlashForwards::GetVariable(const std::string& name) {
  std::string value;
  CallMethod(Method::kGetVariable,
             [&](IFlashObjectAccess& a) { return a.GetVariable(name, &value); });
  return value;
}

void FlashForwards::TSetProperty(const std::string& target, std::int32_t property,
                                 const std::string& value) {
  CallMethod(Method::kTSetProperty,
             [&](IFlashObjectAccess& a) { return a.TSetProperty(target, property, value); });
}

std::string FlashForwards::TGetProperty(const std::string& target, std::int32_t property) {
  std::string value;
  CallMethod(Method::kTGetProperty,
             [&](IFlashObjectAccess& a) { return a.TGetProperty(target, property, &value); });
  return value;
}

void FlashForwards::TCallFrame(const std::string& target, std::int32_t frame) {
  CallMethod(Method::kTCallFrame,
             [&](IFlashObjectAccess& a) { return a.TCallFrame(target, frame); });
}

void FlashForwards::TCallLabel(const std::string& target, const std::string& label) {
  CallMethod(Method::kTCallLabel,
             [&](IFlashObjectAccess& a) { return a.TCallLabel(target, label); });
}

void FlashForwards::TSetPropertyNum(const std::string& target, std::int32_t property,
                                    double value) {
  CallMethod(Method::kTSetPropertyNum,
             [&](IFlashObjectAccess& a) { return a.TSetPropertyNum(target, property, value); });
}

double FlashForwards::TGetPropertyNum(const std::string& target, std::int32_t property) {
  double value = 0;
  CallMethod(Method::kTGetPropertyNum,
             [&](IFlashObjectAccess& a) { return a.TGetPropertyNum(target, property, &value); });
  return value;
}

// Has minimum 7 in kMethods, so on Flash 4 to 6 it returns 0 without asking the object.
double FlashForwards::TGetPropertyAsNumber(const std::string& target, std::int32_t property) {
  double value = 0;
  CallMethod(Method::kTGetPropertyAsNumber, [&](IFlashObjectAccess& a) {
    return a.TGetPropertyAsNumber(target, property, &value);
  });
  return value;
}

// Needs an effective version of 8, which any newer Flash also gets; on Flash 7 or below the
// response stays empty.
std::string FlashForwards::CallFunction(const std::string& request) {
  std::string response;
  CallMethod(Method::kCallFunction,
             [&](IFlashObjectAccess& a) { return a.CallFunction(request, &response); });
  return response;
}

void FlashForwards::SetReturnValue(const std::string& value) {
  CallMethod(Method::kSetReturnValue,
             [&](IFlashObjectAccess& a) { return a.SetReturnValue(value); });
}

// Any Error, whether from the version query, the interface query or the call, is swallowed, so
// callers polling the state need no try.
std::int32_t FlashForwards::ReadyState() {
  std::int32_t state = 0;
  try {
    CallMethod(Method::kReadyState, [&](IFlashObjectAccess& a) { return a.GetReadyState(&state); });
  } catch (const Error&) {
  }
  return state;
}

// Swallows errors as ReadyState does; frames starts at 0, so a skipped call, or an Error thrown
// before the call runs, gives 0.
std::int32_t FlashForwards::TotalFrames() {
  std::int32_t frames = 0;
  try {
    CallMethod(Method::kTotalFrames,
               [&](IFlashObjectAccess& a) { return a.GetTotalFrames(&frames); });
  } catch (const Error&) {
  }
  return frames;
}

// ---- properties --------------------------------------------------------------------------

std::string FlashForwards::Movie() {
  // The lambda ignores the version argument; among the properties only SWRemote's accessors use
  // it.
  return Get<std::string>(Property::kMovie, m_cache.movie,
                          [](IFlashObjectAccess& a, int, std::string* v) { return a.GetMovie(v); });
}

// The string is copied into the cache before any forwarding, so Movie() returns it even when no
// object is set yet.
void FlashForwards::SetMovie(const std::string& value) {
  Put<std::string>(Property::kMovie, m_cache.movie, value,
                   [](IFlashObjectAccess& a, int, const std::string& v) { return a.PutMovie(v); });
}

std::int32_t FlashForwards::FrameNum() {
  return Get<std::int32_t>(
      Property::kFrameNum, m_cache.frameNum,
      [](IFlashObjectAccess& a, int, std::int32_t* v) { return a.GetFrameNum(v); });
}

void FlashForwards::SetFrameNum(std::int32_t value) {
  Put<std::int32_t>(
      Property::kFrameNum, m_cache.frameNum, value,
      [](IFlashObjectAccess& a, int, const std::int32_t& v) { return a.PutFrameNum(v); });
}

bool FlashForwards::Playing() {
  return Get<bool>(Property::kPlaying, m_cache.playing,
                   [](IFlashObjectAccess& a, int, bool* v) { return a.GetPlaying(v); });
}

void FlashForwards::SetPlaying(bool value) {
  Put<bool>(Property::kPlaying, m_cache.playing, value,
            [](IFlashObjectAccess& a, int, const bool& v) { return a.PutPlaying(v); });
}

std::int32_t FlashForwards::Quality() {
  return Get<std::int32_t>(
      Property::kQuality, m_cache.quality,
      [](IFlashObjectAccess& a, int, std::int32_t* v) { return a.GetQuality(v); });
}

void FlashForwards::SetQuality(std::int32_t value) {
  Put<std::int32_t>(
      Property::kQuality, m_cache.quality, value,
      [](IFlashObjectAccess& a, int, const std::int32_t& v) { return a.PutQuality(v); });
}

std::int32_t FlashForwards::ScaleMode() {
  return Get<std::int32_t>(
      Property::kScaleMode, m_cache.scaleMode,
      [](IFlashObjectAccess& a, int, std::int32_t* v) { return a.GetScaleMode(v); });
}

void FlashForwards::SetScaleMode(std::int32_t value) {
  Put<std::int32_t>(
      Property::kScaleMode, m_cache.scaleMode, value,
      [](IFlashObjectAccess& a, int, const std::int32_t& v) { return a.PutScaleMode(v); });
}

std::int32_t FlashForwards::AlignMode() {
  return Get<std::int32_t>(
      Property::kAlignMode, m_cache.alignMode,
      [](IFlashObjectAccess& a, int, std::int32_t* v) { return a.GetAlignMode(v); });
}

void FlashForwards::SetAlignMode(std::int32_t value) {
  Put<std::int32_t>(
      Property::kAlignMode, m_cache.alignMode, value,
      [](IFlashObjectAccess& a, int, const std::int32_t& v) { return a.PutAlignMode(v); });
}

std::int32_t FlashForwards::BackgroundColor() {
  return Get<std::int32_t>(
      Property::kBackgroundColor, m_cache.backgroundColor,
      [](IFlashObjectAccess& a, int, std::int32_t* v) { return a.GetBackgroundColor(v); });
}

void FlashForwards::SetBackgroundColor(std::int32_t value) {
  Put<std::int32_t>(
      Property::kBackgroundColor, m_cache.backgroundColor, value,
      [](IFlashObjectAccess& a, int, const std::int32_t& v) { return a.PutBackgroundColor(v); });
}

bool FlashForwards::Loop() {
  return Get<bool>(Property::kLoop, m_cache.loop,
                   [](IFlashObjectAccess& a, int, bool* v) { return a.GetLoop(v); });
}

void FlashForwards::SetLoop(bool value) {
  Put<bool>(Property::kLoop, m_cache.loop, value,
            [](IFlashObjectAccess& a, int, const bool& v) { return a.PutLoop(v); });
}

std::string FlashForwards::WMode() {
  return Get<std::string>(Property::kWMode, m_cache.wMode,
                          [](IFlashObjectAccess& a, int, std::string* v) { return a.GetWMode(v); });
}

void FlashForwards::SetWMode(const std::string& value) {
  Put<std::string>(Property::kWMode, m_cache.wMode, value,
                   [](IFlashObjectAccess& a, int, const std::string& v) { return a.PutWMode(v); });
}

std::string FlashForwards::SAlign() {
  return Get<std::string>(
      Property::kSAlign, m_cache.sAlign,
      [](IFlashObjectAccess& a, int, std::string* v) { return a.GetSAlign(v); });
}

void FlashForwards::SetSAlign(const std::string& value) {
  Put<std::string>(Property::kSAlign, m_cache.sAlign, value,
                   [](IFlashObjectAccess& a, int, const std::string& v) { return a.PutSAlign(v); });
}

bool FlashForwards::Menu() {
  return Get<bool>(Property::kMenu, m_cache.menu,
                   [](IFlashObjectAccess& a, int, bool* v) { return a.GetMenu(v); });
}

void FlashForwards::SetMenu(bool value) {
  Put<bool>(Property::kMenu, m_cache.menu, value,
            [](IFlashObjectAccess& a, int, const bool& v) { return a.PutMenu(v); });
}

std::string FlashForwards::Base() {
  return Get<std::string>(Property::kBase, m_cache.base,
                          [](IFlashObjectAccess& a, int, std::string* v) { return a.GetBase(v); });
}

void FlashForwards::SetBase(const std::string& value) {
  Put<std::string>(Property::kBase, m_cache.base, value,
                   [](IFlashObjectAccess& a, int, const std::string& v) { return a.PutBase(v); });
}

std::string FlashForwards::Scale() {
  return Get<std::string>(Property::kScale, m_cache.scale,
                          [](IFlashObjectAccess& a, int, std::string* v) { return a.GetScale(v); });
}

void FlashForwards::SetScale(const std::string& value) {
  Put<std::string>(Property::kScale, m_cache.scale, value,
                   [](IFlashObjectAccess& a, int, const std::string& v) { return a.PutScale(v); });
}

bool FlashForwards::DeviceFont() {
  return Get<bool>(Property::kDeviceFont, m_cache.deviceFont,
                   [](IFlashObjectAccess& a, int, bool* v) { return a.GetDeviceFont(v); });
}

void FlashForwards::SetDeviceFont(bool value) {
  Put<bool>(Property::kDeviceFont, m_cache.deviceFont, value,
            [](IFlashObjectAccess& a, int, const bool& v) { return a.PutDeviceFont(v); });
}

bool FlashForwards::EmbedMovie() {
  return Get<bool>(Property::kEmbedMovie, m_cache.embedMovie,
                   [](IFlashObjectAccess& a, int, bool* v) { return a.GetEmbedMovie(v); });
}

void FlashForwards::SetEmbedMovie(bool value) {
  Put<bool>(Property::kEmbedMovie, m_cache.embedMovie, value,
            [](IFlashObjectAccess& a, int, const bool& v) { return a.PutEmbedMovie(v); });
}

std::string FlashForwards::BGColor() {
  return Get<std::string>(
      Property::kBGColor, m_cache.bgColor,
      [](IFlashObjectAccess& a, int, std::string* v) { return a.GetBGColor(v); });
}

void FlashForwards::SetBGColor(const std::string& value) {
  Put<std::string>(
      Property::kBGColor, m_cache.bgColor, value,
      [](IFlashObjectAccess& a, int, const std::string& v) { return a.PutBGColor(v); });
}

std::string FlashForwards::Quality2() {
  return Get<std::string>(
      Property::kQuality2, m_cache.quality2,
      [](IFlashObjectAccess& a, int, std::string* v) { return a.GetQuality2(v); });
}

void FlashForwards::SetQuality2(const std::string& value) {
  Put<std::string>(
      Property::kQuality2, m_cache.quality2, value,
      [](IFlashObjectAccess& a, int, const std::string& v) { return a.PutQuality2(v); });
}

// Uses the version Get passes in to pick the slot layout; on Flash 3 or 6 the mask excludes it and
// the lambda never runs.
std::string FlashForwards::SWRemote() {
  return Get<std::string>(Property::kSWRemote, m_cache.swRemote,
                          [](IFlashObjectAccess& a, int version, std::string* v) {
                            return a.GetSWRemote(SWRemoteSlotsOf(version), v);
                          });
}

// Put hands the lambda the same capped version, so setting it on Flash 9 writes through the layout
// for 7 and 8.
void FlashForwards::SetSWRemote(const std::string& value) {
  Put<std::string>(Property::kSWRemote, m_cache.swRemote, value,
                   [](IFlashObjectAccess& a, int version, const std::string& v) {
                     return a.PutSWRemote(SWRemoteSlotsOf(version), v);
                   });
}

// Forwarded only on Flash 5; on any other version it returns the last value set.
std::string FlashForwards::Stacking() {
  return Get<std::string>(
      Property::kStacking, m_cache.stacking,
      [](IFlashObjectAccess& a, int, std::string* v) { return a.GetStacking(v); });
}

void FlashForwards::SetStacking(const std::string& value) {
  Put<std::string>(
      Property::kStacking, m_cache.stacking, value,
      [](IFlashObjectAccess& a, int, const std::string& v) { return a.PutStacking(v); });
}

// Forwarded on 7 and 8, and so on anything newer capped to 8; on earlier versions only the cache
// holds it.
std::string FlashForwards::FlashVars() {
  return Get<std::string>(
      Property::kFlashVars, m_cache.flashVars,
      [](IFlashObjectAccess& a, int, std::string* v) { return a.GetFlashVars(v); });
}

void FlashForwards::SetFlashVars(const std::string& value) {
  Put<std::string>(
      Property::kFlashVars, m_cache.flashVars, value,
      [](IFlashObjectAccess& a, int, const std::string& v) { return a.PutFlashVars(v); });
}

std::string FlashForwards::AllowScriptAccess() {
  return Get<std::string>(
      Property::kAllowScriptAccess, m_cache.allowScriptAccess,
      [](IFlashObjectAccess& a, int, std::string* v) { return a.GetAllowScriptAccess(v); });
}

void FlashForwards::SetAllowScriptAccess(const std::string& value) {
  Put<std::string>(
      Property::kAllowScriptAccess, m_cache.allowScriptAccess, value,
      [](IFlashObjectAccess& a, int, const std::string& v) { return a.PutAllowScriptAccess(v); });
}

std::string FlashForwards::MovieData() {
  return Get<std::string>(
      Property::kMovieData, m_cache.movieData,
      [](IFlashObjectAccess& a, int, std::string* v) { return a.GetMovieData(v); });
}

// Like the other Flash 7 properties, a value set on Flash 6 or below is kept only in m_cache and
// returned by MovieData().
void FlashForwards::SetMovieData(const std::string& value) {
  Put<std::string>(
      Property::kMovieData, m_cache.movieData, value,
      [](IFlashObjectAccess& a, int, const std::string& v) { return a.PutMovieData(v); });
}

}  // namespace flashhost
