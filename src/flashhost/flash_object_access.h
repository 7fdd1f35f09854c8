#pragma once

#include <cstdint>
#include <string>

#include "flashhost/com_types.h"

namespace flashhost {

/// Where the SWRemote accessors sit in the Flash object's interface: Flash 4 and 5 have no
/// TGetPropertyAsNumber before them, so they come one slot earlier than in Flash 7 and later.
enum class SWRemoteSlots {
  k73And74,  // Flash 4 and 5
  k74And75,  // Flash 7 and later
};

/// The Flash object's accessors and methods, as its type library names them, each returning
/// the object's result code. The player control calls them only through its forwards
/// (flash_forwards.h), which decide by the Flash version which of them may be called; each
/// platform adapts its own Flash object to this (the COM object's interface on Windows, the
/// engine on Linux). Text is UTF-8; BackgroundColor is 0xRRGGBB, -1 for the movie's own;
/// booleans are plain bool here, the adapter converts them.
class IFlashObjectAccess {
 public:
  virtual ~IFlashObjectAccess() = default;

  virtual HResult GetReadyState(std::int32_t* state) = 0;
  virtual HResult GetTotalFrames(std::int32_t* frames) = 0;
  virtual HResult GetPlaying(bool* playing) = 0;
  virtual HResult PutPlaying(bool playing) = 0;
  virtual HResult GetQuality(std::int32_t* quality) = 0;
  virtual HResult PutQuality(std::int32_t quality) = 0;
  virtual HResult GetScaleMode(std::int32_t* mode) = 0;
  virtual HResult PutScaleMode(std::int32_t mode) = 0;
  virtual HResult GetAlignMode(std::int32_t* mode) = 0;
  virtual HResult PutAlignMode(std::int32_t mode) = 0;
  virtual HResult GetBackgroundColor(std::int32_t* color) = 0;
  virtual HResult PutBackgroundColor(std::int32_t color) = 0;
  virtual HResult GetLoop(bool* loop) = 0;
  virtual HResult PutLoop(bool loop) = 0;
  virtual HResult GetMovie(std::string* movie) = 0;
  virtual HResult PutMovie(const std::string& movie) = 0;
  virtual HResult GetFrameNum(std::int32_t* frame) = 0;
  virtual HResult PutFrameNum(std::int32_t frame) = 0;

  virtual HResult SetZoomRect(std::int32_t left, std::int32_t top, std::int32_t right,
                              std::int32_t bottom) = 0;
  virtual HResult Zoom(std::int32_t factor) = 0;
  virtual HResult Pan(std::int32_t x, std::int32_t y, std::int32_t mode) = 0;
  virtual HResult Play() = 0;
  virtual HResult Stop() = 0;
  virtual HResult Back() = 0;
  virtual HResult Forward() = 0;
  virtual HResult Rewind() = 0;
  virtual HResult StopPlay() = 0;
  virtual HResult GotoFrame(std::int32_t frame) = 0;
  virtual HResult CurrentFrame(std::int32_t* frame) = 0;
  virtual HResult IsPlaying(bool* playing) = 0;
  virtual HResult PercentLoaded(std::int32_t* percent) = 0;
  virtual HResult FrameLoaded(std::int32_t frame, bool* loaded) = 0;
  /// The major version in bits 16 to 23.
  virtual HResult FlashVersion(std::int32_t* version) = 0;

  virtual HResult GetWMode(std::string* mode) = 0;
  virtual HResult PutWMode(const std::string& mode) = 0;
  virtual HResult GetSAlign(std::string* align) = 0;
  virtual HResult PutSAlign(const std::string& align) = 0;
  virtual HResult GetMenu(bool* menu) = 0;
  virtual HResult PutMenu(bool menu) = 0;
  virtual HResult GetBase(std::string* base) = 0;
  virtual HResult PutBase(const std::string& base) = 0;
  virtual HResult GetScale(std::string* scale) = 0;
  virtual HResult PutScale(const std::string& scale) = 0;
  virtual HResult GetDeviceFont(bool* deviceFont) = 0;
  virtual HResult PutDeviceFont(bool deviceFont) = 0;
  virtual HResult GetEmbedMovie(bool* embed) = 0;
  virtual HResult PutEmbedMovie(bool embed) = 0;
  virtual HResult GetBGColor(std::string* color) = 0;
  virtual HResult PutBGColor(const std::string& color) = 0;
  virtual HResult GetQuality2(std::string* quality) = 0;
  virtual HResult PutQuality2(const std::string& quality) = 0;

  virtual HResult LoadMovie(std::int32_t layer, const std::string& url) = 0;
  virtual HResult TGotoFrame(const std::string& target, std::int32_t frame) = 0;
  virtual HResult TGotoLabel(const std::string& target, const std::string& label) = 0;
  virtual HResult TCurrentFrame(const std::string& target, std::int32_t* frame) = 0;
  virtual HResult TCurrentLabel(const std::string& target, std::string* label) = 0;
  virtual HResult TPlay(const std::string& target) = 0;
  virtual HResult TStopPlay(const std::string& target) = 0;
  virtual HResult SetVariable(const std::string& name, const std::string& value) = 0;
  virtual HResult GetVariable(const std::string& name, std::string* value) = 0;
  virtual HResult TSetProperty(const std::string& target, std::int32_t property,
                               const std::string& value) = 0;
  virtual HResult TGetProperty(const std::string& target, std::int32_t property,
                               std::string* value) = 0;
  virtual HResult TCallFrame(const std::string& target, std::int32_t frame) = 0;
  virtual HResult TCallLabel(const std::string& target, const std::string& label) = 0;
  virtual HResult TSetPropertyNum(const std::string& target, std::int32_t property,
                                  double value) = 0;
  virtual HResult TGetPropertyNum(const std::string& target, std::int32_t property,
                                  double* value) = 0;
  /// Flash 7 and later only.
  virtual HResult TGetPropertyAsNumber(const std::string& target, std::int32_t property,
                                       double* value) = 0;

  virtual HResult GetSWRemote(SWRemoteSlots slots, std::string* remote) = 0;
  virtual HResult PutSWRemote(SWRemoteSlots slots, const std::string& remote) = 0;
  /// Flash 5 only, right after its SWRemote accessors.
  virtual HResult GetStacking(std::string* stacking) = 0;
  virtual HResult PutStacking(const std::string& stacking) = 0;

  // Flash 7 and later.
  virtual HResult GetFlashVars(std::string* vars) = 0;
  virtual HResult PutFlashVars(const std::string& vars) = 0;
  virtual HResult GetAllowScriptAccess(std::string* access) = 0;
  virtual HResult PutAllowScriptAccess(const std::string& access) = 0;
  virtual HResult GetMovieData(std::string* data) = 0;
  virtual HResult PutMovieData(const std::string& data) = 0;

  // Flash 8 and later.
  virtual HResult CallFunction(const std::string& request, std::string* response) = 0;
  virtual HResult SetReturnValue(const std::string& value) = 0;
};

}  // namespace flashhost
