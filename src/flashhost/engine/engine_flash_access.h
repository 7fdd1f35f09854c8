#pragma once

#include <QString>
#include <cstdint>
#include <functional>
#include <string>

#include "flashhost/flash_object_access.h"
#include "platform/flash/ruffle_flash_object.h"

namespace flashhost {

/// The engine-backed Flash object as the player control's forwards see it. The engine presents
/// a Flash newer than 8, so every forward reaches it; this answers what the engine has and
/// refuses the rest with E_NOTIMPL (the forwards then keep the value set, or throw it):
///
/// - offered: Movie and LoadMovie on layer 0; Play, Stop, StopPlay, Playing and IsPlaying
///   (the engine's pause and resume); ReadyState and its events, PercentLoaded, FrameLoaded and
///   TotalFrames once the movie is loaded (the engine loads a movie whole before it starts);
///   FlashVersion; CallFunction and SetReturnValue (ExternalInterface) and the movie's
///   FlashCall and FSCommand; BackgroundColor and BGColor, Quality and Quality2, ScaleMode and
///   Scale, AlignMode and SAlign, WMode, Menu, FlashVars and AllowScriptAccess, which the
///   engine reads when a movie starts, so they hold from the next movie on; Base, the folder
///   the resources of a movie from memory come from.
/// - not offered by the engine: FrameNum, Loop, DeviceFont, EmbedMovie, SWRemote, Stacking,
///   MovieData, SetZoomRect, Zoom, Pan, Back, Forward, Rewind, GotoFrame, CurrentFrame, the
///   target methods (TGotoFrame to TGetPropertyAsNumber), SetVariable and GetVariable, and
///   LoadMovie on any layer but 0.
///
/// GUI thread only.
class EngineFlashAccess final : public IFlashObjectAccess {
 public:
  /// Flash's ready states, which the engine's are mapped to: a movie set is loading, and
  /// complete once the engine has it (the engine loads a movie whole before it starts).
  enum FlashReadyState : std::int32_t { kLoading = 0, kComplete = 4 };

  struct Events {
    std::function<void(std::int32_t newState)> readyStateChange;
    std::function<void(std::int32_t percentDone)> progress;
    std::function<void(const QString& command, const QString& args)> fsCommand;
    std::function<void(const QString& request)> flashCall;
    /// Plays `url` (the Movie set): the control knows movies from memory and files.
    std::function<void(const std::string& url)> playMovie;
  };

  /// Takes over `engine`'s state, flash-call and fscommand handlers. `packedVersion`: the
  /// version of Flash the engine presents, packed (flash_version.h).
  EngineFlashAccess(flash::RuffleFlashObject& engine, std::uint32_t packedVersion, Events events);

  HResult GetReadyState(std::int32_t* state) override;
  HResult GetTotalFrames(std::int32_t* frames) override;
  HResult GetPlaying(bool* playing) override;
  HResult PutPlaying(bool playing) override;
  HResult GetQuality(std::int32_t* quality) override;
  HResult PutQuality(std::int32_t quality) override;
  HResult GetScaleMode(std::int32_t* mode) override;
  HResult PutScaleMode(std::int32_t mode) override;
  HResult GetAlignMode(std::int32_t* mode) override;
  HResult PutAlignMode(std::int32_t mode) override;
  HResult GetBackgroundColor(std::int32_t* color) override;
  HResult PutBackgroundColor(std::int32_t color) override;
  HResult GetLoop(bool*) override { return kENotImpl; }
  HResult PutLoop(bool) override { return kENotImpl; }
  HResult GetMovie(std::string* movie) override;
  HResult PutMovie(const std::string& movie) override;
  HResult GetFrameNum(std::int32_t*) override { return kENotImpl; }
  HResult PutFrameNum(std::int32_t) override { return kENotImpl; }

  HResult SetZoomRect(std::int32_t, std::int32_t, std::int32_t, std::int32_t) override {
    return kENotImpl;
  }
  HResult Zoom(std::int32_t) override { return kENotImpl; }
  HResult Pan(std::int32_t, std::int32_t, std::int32_t) override { return kENotImpl; }
  HResult Play() override;
  HResult Stop() override;
  HResult Back() override { return kENotImpl; }
  HResult Forward() override { return kENotImpl; }
  HResult Rewind() override { return kENotImpl; }
  HResult StopPlay() override { return Stop(); }
  HResult GotoFrame(std::int32_t) override { return kENotImpl; }
  HResult CurrentFrame(std::int32_t*) override { return kENotImpl; }
  HResult IsPlaying(bool* playing) override { return GetPlaying(playing); }
  HResult PercentLoaded(std::int32_t* percent) override;
  HResult FrameLoaded(std::int32_t frame, bool* loaded) override;
  HResult FlashVersion(std::int32_t* version) override;

  HResult GetWMode(std::string* mode) override;
  HResult PutWMode(const std::string& mode) override;
  HResult GetSAlign(std::string* align) override;
  HResult PutSAlign(const std::string& align) override;
  HResult GetMenu(bool* menu) override;
  HResult PutMenu(bool menu) override;
  HResult GetBase(std::string* base) override;
  HResult PutBase(const std::string& base) override;
  HResult GetScale(std::string* scale) override;
  HResult PutScale(const std::string& scale) override;
  HResult GetDeviceFont(bool*) override { return kENotImpl; }
  HResult PutDeviceFont(bool) override { return kENotImpl; }
  HResult GetEmbedMovie(bool*) override { return kENotImpl; }
  HResult PutEmbedMovie(bool) override { return kENotImpl; }
  HResult GetBGColor(std::string* color) override;
  HResult PutBGColor(const std::string& color) override;
  HResult GetQuality2(std::string* quality) override;
  HResult PutQuality2(const std::string& quality) override;

  HResult LoadMovie(std::int32_t layer, const std::string& url) override;
  HResult TGotoFrame(const std::string&, std::int32_t) override { return kENotImpl; }
  HResult TGotoLabel(const std::string&, const std::string&) override { return kENotImpl; }
  HResult TCurrentFrame(const std::string&, std::int32_t*) override { return kENotImpl; }
  HResult TCurrentLabel(const std::string&, std::string*) override { return kENotImpl; }
  HResult TPlay(const std::string&) override { return kENotImpl; }
  HResult TStopPlay(const std::string&) override { return kENotImpl; }
  HResult SetVariable(const std::string&, const std::string&) override { return kENotImpl; }
  HResult GetVariable(const std::string&, std::string*) override { return kENotImpl; }
  HResult TSetProperty(const std::string&, std::int32_t, const std::string&) override {
    return kENotImpl;
  }
  HResult TGetProperty(const std::string&, std::int32_t, std::string*) override {
    return kENotImpl;
  }
  HResult TCallFrame(const std::string&, std::int32_t) override { return kENotImpl; }
  HResult TCallLabel(const std::string&, const std::string&) override { return kENotImpl; }
  HResult TSetPropertyNum(const std::string&, std::int32_t, double) override { return kENotImpl; }
  HResult TGetPropertyNum(const std::string&, std::int32_t, double*) override { return kENotImpl; }
  HResult TGetPropertyAsNumber(const std::string&, std::int32_t, double*) override {
    return kENotImpl;
  }

  HResult GetSWRemote(SWRemoteSlots, std::string*) override { return kENotImpl; }
  HResult PutSWRemote(SWRemoteSlots, const std::string&) override { return kENotImpl; }
  HResult GetStacking(std::string*) override { return kENotImpl; }
  HResult PutStacking(const std::string&) override { return kENotImpl; }

  HResult GetFlashVars(std::string* vars) override;
  HResult PutFlashVars(const std::string& vars) override;
  HResult GetAllowScriptAccess(std::string* access) override;
  HResult PutAllowScriptAccess(const std::string& access) override;
  HResult GetMovieData(std::string*) override { return kENotImpl; }
  HResult PutMovieData(const std::string&) override { return kENotImpl; }

  /// Waits for the movie's answer; fails at once inside one of the movie's own calls, which
  /// the page waits on, so the answer could never come.
  HResult CallFunction(const std::string& request, std::string* response) override;
  /// Inside the FlashCall event only: the value the movie's call returns.
  HResult SetReturnValue(const std::string& value) override;

 private:
  void OnState(const flash::RuffleFlashObject::PlayerState& state);
  void ApplyOptions() { m_engine.setPlayerOptions(m_options); }

  flash::RuffleFlashObject& m_engine;
  std::uint32_t m_packedVersion;
  Events m_events;
  flash::RuffleFlashObject::PlayerOptions m_options;

  std::string m_movie;
  std::string m_base;
  std::int32_t m_quality = 1;  // high
  std::string m_quality2 = "high";
  std::int32_t m_scaleMode = 0;
  std::string m_scale = "showall";
  std::int32_t m_alignMode = 0;
  std::int32_t m_backgroundColor = -1;
  std::string m_allowScriptAccess = "always";

  // The movie's state as the engine last told it.
  static constexpr std::int32_t kNoMovie = -1;  // reads as loading, but a load is news
  std::int32_t m_readyState = kNoMovie;
  bool m_loaded = false;
  bool m_playing = false;
  std::int32_t m_frames = 0;
};

}  // namespace flashhost
