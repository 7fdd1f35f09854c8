#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "flashhost/error.h"
#include "flashhost/flash_object_access.h"

namespace flashhost {

/// The Flash object's properties and methods as the player control's own, each forwarded to
/// the object only where the hosted Flash generation has it. The control serves Flash 3 to 8
/// and treats anything newer as 8; without an object, or below Flash 3, every forward is inert.
///
/// Properties keep the value last set, so they can be set before there is an object, or while
/// the object refuses: a getter gives the object's answer when it may ask and the object
/// answers, else that value. Property accessors never throw.
///
/// Methods throw flashhost::Error with the object's result code when the object fails them,
/// and do nothing (giving 0, false or empty) below the version that brought them; ReadyState
/// and TotalFrames never throw. Every forward asks the object its version first (FlashVersion is
/// a cheap call): the control keeps no version that could go stale. GUI thread only.
class FlashForwards {
 public:
  /// Asks the Flash object for its interface: S_OK with *access set, or the object's failure
  /// code. The interface stays the query's to keep alive while the object is set.
  using AccessQuery = std::function<HResult(IFlashObjectAccess** access)>;

  FlashForwards() = default;
  virtual ~FlashForwards() = default;
  FlashForwards(const FlashForwards&) = delete;
  FlashForwards& operator=(const FlashForwards&) = delete;

  /// The object the forwards reach from now on; an empty query leaves them without one.
  void SetFlashObject(AccessQuery query) { m_query = std::move(query); }
  bool HasFlashObject() const { return static_cast<bool>(m_query); }

  /// The hosted Flash's major version (0 to 255), -1 without an object. Throws when the object
  /// cannot tell it.
  int GetMajorVersion();
  /// GetMajorVersion, capped at 8: the generation the forwards speak to.
  int GetEffectiveVersion();

  // Methods, from Flash 3 unless said.
  void SetZoomRect(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom);
  void Zoom(std::int32_t factor);
  void Pan(std::int32_t x, std::int32_t y, std::int32_t mode);
  void Play();
  void Stop();
  void Back();
  void Forward();
  void Rewind();
  void StopPlay();
  void GotoFrame(std::int32_t frame);
  std::int32_t CurrentFrame();
  bool IsPlaying();
  std::int32_t PercentLoaded();
  bool FrameLoaded(std::int32_t frame);
  /// Asks the object whatever its version; throws without an object.
  std::int32_t FlashVersion();
  void LoadMovie(std::int32_t layer, const std::string& url);
  void TGotoFrame(const std::string& target, std::int32_t frame);
  void TGotoLabel(const std::string& target, const std::string& label);
  std::int32_t TCurrentFrame(const std::string& target);
  std::string TCurrentLabel(const std::string& target);
  void TPlay(const std::string& target);
  void TStopPlay(const std::string& target);
  // From Flash 4.
  void SetVariable(const std::string& name, const std::string& value);
  std::string GetVariable(const std::string& name);
  void TSetProperty(const std::string& target, std::int32_t property, const std::string& value);
  std::string TGetProperty(const std::string& target, std::int32_t property);
  void TCallFrame(const std::string& target, std::int32_t frame);
  void TCallLabel(const std::string& target, const std::string& label);
  void TSetPropertyNum(const std::string& target, std::int32_t property, double value);
  double TGetPropertyNum(const std::string& target, std::int32_t property);
  // From Flash 7.
  double TGetPropertyAsNumber(const std::string& target, std::int32_t property);
  // From Flash 8: the movie's ExternalInterface in invoke XML.
  std::string CallFunction(const std::string& request);
  void SetReturnValue(const std::string& value);
  /// 0 when the object cannot be asked or fails; never throws.
  std::int32_t ReadyState();
  std::int32_t TotalFrames();

  // Properties, Flash 3 to 8 unless said.
  std::string Movie();
  void SetMovie(const std::string& movie);
  std::int32_t FrameNum();
  void SetFrameNum(std::int32_t frame);
  bool Playing();
  void SetPlaying(bool playing);
  std::int32_t Quality();
  void SetQuality(std::int32_t quality);
  std::int32_t ScaleMode();
  void SetScaleMode(std::int32_t mode);
  std::int32_t AlignMode();
  void SetAlignMode(std::int32_t mode);
  std::int32_t BackgroundColor();
  void SetBackgroundColor(std::int32_t color);
  bool Loop();
  void SetLoop(bool loop);
  std::string WMode();
  void SetWMode(const std::string& mode);
  std::string SAlign();
  void SetSAlign(const std::string& align);
  bool Menu();
  void SetMenu(bool menu);
  std::string Base();
  void SetBase(const std::string& base);
  std::string Scale();
  void SetScale(const std::string& scale);
  bool DeviceFont();
  void SetDeviceFont(bool deviceFont);
  bool EmbedMovie();
  void SetEmbedMovie(bool embed);
  std::string BGColor();
  void SetBGColor(const std::string& color);
  std::string Quality2();
  void SetQuality2(const std::string& quality);
  /// Flash 4, 5, 7 and 8 (Flash 6 has none).
  std::string SWRemote();
  void SetSWRemote(const std::string& remote);
  /// Flash 5 only.
  std::string Stacking();
  void SetStacking(const std::string& stacking);
  /// Flash 7 and 8.
  std::string FlashVars();
  void SetFlashVars(const std::string& vars);
  std::string AllowScriptAccess();
  void SetAllowScriptAccess(const std::string& access);
  std::string MovieData();
  void SetMovieData(const std::string& data);

 private:
  enum class Property;
  enum class Method;

  std::optional<int> EffectiveVersion(Error* error);
  IFlashObjectAccess* Access(Error* error);
  // Calls `call` when the effective version reaches the method's; throws its failure.
  void CallMethod(Method method, const std::function<HResult(IFlashObjectAccess&)>& call);
  template <typename T>
  T Get(Property property, const T& cached,
        const std::function<HResult(IFlashObjectAccess&, int version, T*)>& get);
  template <typename T>
  void Put(Property property, T& cached, T value,
           const std::function<HResult(IFlashObjectAccess&, int version, const T&)>& put);

  AccessQuery m_query;

  // The last value set of each property.
  struct Cache {
    std::string movie;
    std::int32_t frameNum = 0;
    bool playing = false;
    std::int32_t quality = 0;
    std::int32_t scaleMode = 0;
    std::int32_t alignMode = 0;
    std::int32_t backgroundColor = 0;
    bool loop = false;
    std::string wMode;
    std::string sAlign;
    bool menu = false;
    std::string base;
    std::string scale;
    bool deviceFont = false;
    bool embedMovie = false;
    std::string bgColor;
    std::string quality2;
    std::string swRemote;
    std::string stacking;
    std::string flashVars;
    std::string allowScriptAccess;
    std::string movieData;
  } m_cache;
};

}  // namespace flashhost
