/*
 * Exposes the player control's properties and methods over the engine object. The constructor
 * routes the engine's state reports, fscommands and outgoing calls to the Events callbacks.
 * Setters keep each value in both its numeric and its text spelling, and push display options to
 * the engine through m_options and ApplyOptions. The ready state comes only from PutMovie and the
 * engine's state reports. CallFunction blocks on a local event loop until the engine's reply
 * arrives.
 */
#include "flashhost/engine/engine_flash_access.h"

#include <QEventLoop>
#include <QRegularExpression>
#include <array>
#include <memory>

#include "bridge/invoke/invoke_xml.h"
#include "common/log.h"

namespace flashhost {

namespace {

constexpr vorn::LogChannel kLog{"flashhost"};

// Flash's scale modes by number, in its own spelling of the Scale property.
constexpr std::array<const char*, 4> kScaleNames = {"showall", "noborder", "exactfit", "noscale"};

// AlignMode's bits.
constexpr std::int32_t kAlignLeft = 1;
constexpr std::int32_t kAlignRight = 2;
constexpr std::int32_t kAlignTop = 4;
constexpr std::int32_t kAlignBottom = 8;

// Lowercasing makes the text properties case-insensitive, e.g. "ShowAll" matches "showall".
QString Lower(const std::string& text) { return QString::fromStdString(text).toLower(); }

// The engine's quality for one of Flash's; the automatic ones are the engine's fixed ends.
QString EngineQuality(const QString& flashQuality) {
  // Only the automatic qualities are mapped; any other name, such as "medium", passes through
  // unchanged.
  if (flashQuality == "autolow") return "low";
  if (flashQuality == "autohigh") return "high";
  return flashQuality;
}

}  // namespace

EngineFlashAccess::EngineFlashAccess(flash::RuffleFlashObject& engine, std::uint32_t packedVersion,
                                     Events events)
    : m_engine(engine), m_packedVersion(packedVersion), m_events(std::move(events)) {
  // Every handler captures `this`, so it is valid only while this object lives.
  m_engine.setStateHandler(
      [this](const flash::RuffleFlashObject::PlayerState& state) { OnState(state); });
  m_engine.setFSCommandHandler([this](const QString& command, const QString& args) {
    if (m_events.fsCommand) m_events.fsCommand(command, args);
  });
  m_engine.setFlashCallHandler([this](const bridge::InvokeCall& call) {
    // The engine's call is encoded back into invoke XML before the flashCall event sees it.
    if (m_events.flashCall) m_events.flashCall(bridge::EncodeInvoke(call));
  });
}

// The engine says "loaded" once it has the whole movie, before its first frame: for Flash that
// is all of it in at once, and complete.
void EngineFlashAccess::OnState(const flash::RuffleFlashObject::PlayerState& state) {
  // Playing and frames are updated on every report, even those before the movie is loaded.
  m_playing = state.playing;
  m_frames = state.frames;
  // Reports below ready state 2 change nothing else. m_loaded makes the complete transition fire
  // once per movie, and PutMovie clears it for the next one.
  if (state.readyState < 2 || m_loaded) return;
  m_loaded = true;
  m_readyState = kComplete;
  if (m_events.progress) m_events.progress(100);
  if (m_events.readyStateChange) m_events.readyStateChange(kComplete);
}

HResult EngineFlashAccess::GetReadyState(std::int32_t* state) {
  *state = m_readyState == kNoMovie ? kLoading : m_readyState;
  return kSOk;
}

HResult EngineFlashAccess::GetTotalFrames(std::int32_t* frames) {
  *frames = m_frames;
  return kSOk;
}

HResult EngineFlashAccess::GetPlaying(bool* playing) {
  *playing = m_playing;
  return kSOk;
}

// Stopping pauses the engine; Play resumes it.
HResult EngineFlashAccess::PutPlaying(bool playing) { return playing ? Play() : Stop(); }

HResult EngineFlashAccess::GetQuality(std::int32_t* quality) {
  *quality = m_quality;
  return kSOk;
}

HResult EngineFlashAccess::PutQuality(std::int32_t quality) {
  // PutQuality(2) stores "autolow" as Quality2 and sends "low" to the engine; anything outside 0
  // to 3 is refused with nothing changed.
  static const std::array<const char*, 4> kNames = {"low", "high", "autolow", "autohigh"};
  if (quality < 0 || quality >= std::int32_t(kNames.size())) return kEInvalidArg;
  m_quality = quality;
  m_quality2 = kNames[quality];
  m_options.quality = EngineQuality(kNames[quality]);
  ApplyOptions();
  return kSOk;
}

HResult EngineFlashAccess::GetQuality2(std::string* quality) {
  *quality = m_quality2;
  return kSOk;
}

HResult EngineFlashAccess::PutQuality2(const std::string& quality) {
  static const QStringList kNames = {"low", "medium", "high", "best", "autolow", "autohigh"};
  const QString name = Lower(quality);
  if (!kNames.contains(name)) return kEInvalidArg;
  m_quality2 = name.toStdString();
  m_options.quality = EngineQuality(name);
  ApplyOptions();
  return kSOk;
}

HResult EngineFlashAccess::GetScaleMode(std::int32_t* mode) {
  *mode = m_scaleMode;
  return kSOk;
}

HResult EngineFlashAccess::PutScaleMode(std::int32_t mode) {
  if (mode < 0 || mode >= std::int32_t(kScaleNames.size())) return kEInvalidArg;
  m_scaleMode = mode;
  m_scale = kScaleNames[mode];
  // The scale mode goes straight to the engine, not through m_options.
  m_engine.setScaleMode(mode);
  return kSOk;
}

HResult EngineFlashAccess::GetScale(std::string* scale) {
  *scale = m_scale;
  return kSOk;
}

HResult EngineFlashAccess::PutScale(const std::string& scale) {
  const QString name = Lower(scale);
  for (std::size_t mode = 0; mode < kScaleNames.size(); ++mode) {
    // "NoBorder" lowercases to "noborder" and becomes mode 1; unknown names change nothing.
    if (name == kScaleNames[mode]) return PutScaleMode(std::int32_t(mode));
  }
  return kEInvalidArg;
}

HResult EngineFlashAccess::GetAlignMode(std::int32_t* mode) {
  *mode = m_alignMode;
  return kSOk;
}

HResult EngineFlashAccess::PutAlignMode(std::int32_t mode) {
  // Letters go vertical first, then horizontal: mode 5 (left plus top) gives "TL".
  QString letters;
  if (mode & kAlignTop) letters += 'T';
  if (mode & kAlignBottom) letters += 'B';
  if (mode & kAlignLeft) letters += 'L';
  if (mode & kAlignRight) letters += 'R';
  // Bits other than the four alignments are dropped from the stored mode: 17 is stored as 1.
  m_alignMode = mode & (kAlignLeft | kAlignRight | kAlignTop | kAlignBottom);
  m_options.salign = letters;
  ApplyOptions();
  return kSOk;
}

HResult EngineFlashAccess::GetSAlign(std::string* align) {
  *align = m_options.salign.toStdString();
  return kSOk;
}

HResult EngineFlashAccess::PutSAlign(const std::string& align) {
  const QString letters = QString::fromStdString(align).toUpper();
  // After uppercasing, only T, B, L and R may appear. An empty string is allowed and means mode 0,
  // and repeats such as "LL" collapse into one bit.
  if (!QRegularExpression("^[TBLR]*$").match(letters).hasMatch()) return kEInvalidArg;
  std::int32_t mode = 0;
  if (letters.contains('L')) mode |= kAlignLeft;
  if (letters.contains('R')) mode |= kAlignRight;
  if (letters.contains('T')) mode |= kAlignTop;
  if (letters.contains('B')) mode |= kAlignBottom;
  return PutAlignMode(mode);
}

HResult EngineFlashAccess::GetBackgroundColor(std::int32_t* color) {
  *color = m_backgroundColor;
  return kSOk;
}

HResult EngineFlashAccess::PutBackgroundColor(std::int32_t color) {
  // -1 means no colour and clears the option's text.
  if (color < -1 || color > 0xFFFFFF) return kEInvalidArg;
  m_backgroundColor = color;
  m_options.backgroundColor =
      color < 0 ? QString() : QStringLiteral("#%1").arg(color, 6, 16, QChar('0')).toUpper();
  ApplyOptions();
  return kSOk;
}

HResult EngineFlashAccess::GetBGColor(std::string* color) {
  *color = m_options.backgroundColor.toStdString();
  return kSOk;
}

HResult EngineFlashAccess::PutBGColor(const std::string& color) {
  const QString text = QString::fromStdString(color);
  // Empty text clears the colour rather than being refused.
  if (text.isEmpty()) return PutBackgroundColor(-1);
  if (!QRegularExpression("^#[0-9A-Fa-f]{6}$").match(text).hasMatch()) return kEInvalidArg;
  // Six hex digits reach at most 0xFFFFFF, inside PutBackgroundColor's range.
  return PutBackgroundColor(text.mid(1).toInt(nullptr, 16));
}

HResult EngineFlashAccess::GetWMode(std::string* mode) {
  *mode = m_options.wmode.isEmpty() ? "window" : m_options.wmode.toStdString();
  return kSOk;
}

HResult EngineFlashAccess::PutWMode(const std::string& mode) {
  static const QStringList kModes = {"window", "transparent", "opaque", "direct", "gpu"};
  const QString name = Lower(mode);
  if (!kModes.contains(name)) return kEInvalidArg;
  m_options.wmode = name;
  ApplyOptions();
  return kSOk;
}

HResult EngineFlashAccess::GetMenu(bool* menu) {
  *menu = m_options.menu;
  return kSOk;
}

HResult EngineFlashAccess::PutMenu(bool menu) {
  m_options.menu = menu;
  ApplyOptions();
  return kSOk;
}

HResult EngineFlashAccess::GetBase(std::string* base) {
  *base = m_base;
  return kSOk;
}

HResult EngineFlashAccess::PutBase(const std::string& base) {
  // The base is only stored and read back; nothing is sent to the engine.
  m_base = base;
  return kSOk;
}

HResult EngineFlashAccess::GetFlashVars(std::string* vars) {
  *vars = m_options.flashVars.toStdString();
  return kSOk;
}

HResult EngineFlashAccess::PutFlashVars(const std::string& vars) {
  m_options.flashVars = QString::fromStdString(vars);
  ApplyOptions();
  return kSOk;
}

HResult EngineFlashAccess::GetAllowScriptAccess(std::string* access) {
  *access = m_allowScriptAccess;
  return kSOk;
}

// "never" shuts the movie's ExternalInterface and fscommand; the movie is always of the
// host's own domain here, so "sameDomain" allows as "always" does.
HResult EngineFlashAccess::PutAllowScriptAccess(const std::string& access) {
  const QString name = Lower(access);
  if (name != "always" && name != "samedomain" && name != "never") return kEInvalidArg;
  // The value is stored as written, not lowercased, so GetAllowScriptAccess returns the caller's
  // own spelling.
  m_allowScriptAccess = access;
  m_options.allowScriptAccess = name != "never";
  ApplyOptions();
  return kSOk;
}

HResult EngineFlashAccess::GetMovie(std::string* movie) {
  *movie = m_movie;
  return kSOk;
}

// Every movie set is a load that starts, even one the engine will not find; setting one again
// before it loaded goes on with the same load.
HResult EngineFlashAccess::PutMovie(const std::string& movie) {
  m_movie = movie;
  // Resetting these lets the next engine report at ready state 2 or above complete this movie, as
  // OnState requires.
  m_loaded = false;
  m_frames = 0;
  // The change event fires only on a change, so setting a movie again while loading does not
  // repeat it.
  if (m_readyState != kLoading) {
    m_readyState = kLoading;
    if (m_events.readyStateChange) m_events.readyStateChange(kLoading);
  }
  if (m_events.playMovie) m_events.playMovie(movie);
  return kSOk;
}

HResult EngineFlashAccess::LoadMovie(std::int32_t layer, const std::string& url) {
  // Layer 0 is the same as setting the Movie property.
  if (layer == 0) return PutMovie(url);
  kLog.Info(QStringLiteral("no movie for layer %1: the engine has layer 0 only").arg(layer));
  return kENotImpl;
}

HResult EngineFlashAccess::Play() {
  m_engine.play();
  return kSOk;
}

HResult EngineFlashAccess::Stop() {
  m_engine.pause();
  return kSOk;
}

HResult EngineFlashAccess::PercentLoaded(std::int32_t* percent) {
  *percent = m_loaded ? 100 : 0;
  return kSOk;
}

HResult EngineFlashAccess::FrameLoaded(std::int32_t frame, bool* loaded) {
  *loaded = m_loaded && frame >= 0 && frame < m_frames;
  return kSOk;
}

HResult EngineFlashAccess::FlashVersion(std::int32_t* version) {
  if (m_packedVersion == 0) return kEFail;
  *version =
      std::int32_t(((m_packedVersion >> 24) & 0xFF) << 16 | ((m_packedVersion >> 16) & 0xFF));
  return kSOk;
}

HResult EngineFlashAccess::CallFunction(const std::string& request, std::string* response) {
  // A call is refused while the movie is itself waiting on the host, rather than nesting inside
  // that wait.
  if (m_engine.pageWaits()) {
    kLog.Warning("CallFunction refused: the movie waits for the host's answer to its own call");
    return kEFail;
  }
  const std::optional<bridge::InvokeCall> call =
      bridge::ParseInvoke(QString::fromStdString(request));
  // A request that does not parse is refused before the engine is touched.
  if (!call) return kEInvalidArg;
  // The completion may come after this returns (the loop left early): it owns what it writes.
  struct Outcome {
    bool done = false;
    flash::FlashObject::Reply reply;
    QEventLoop loop;
  };
  // Shared ownership lets a late completion write into an Outcome that still exists after this
  // function has returned.
  auto outcome = std::make_shared<Outcome>();
  m_engine.callFunction(*call, [outcome](const flash::FlashObject::Reply& reply) {
    outcome->done = true;
    outcome->reply = reply;
    outcome->loop.quit();
  });
  // The reply may arrive inside callFunction itself. A quit before exec has no effect, so the loop
  // would never end; `done` skips it in that case.
  if (!outcome->done) outcome->loop.exec();
  // An empty reply from the engine is reported as a failure, and *response is left unchanged.
  if (!outcome->reply) return kEFail;
  *response = bridge::EncodeValue(*outcome->reply).toStdString();
  return kSOk;
}

HResult EngineFlashAccess::SetReturnValue(const std::string& value) {
  const std::optional<bridge::InvokeValue> parsed =
      bridge::ParseValue(QString::fromStdString(value));
  if (!parsed) return kEInvalidArg;
  // The engine refusing the value, as when no call is waiting for it, gives E_UNEXPECTED.
  return m_engine.setReturnValue(*parsed) ? kSOk : kEUnexpected;
}

}  // namespace flashhost
