/*
 * Declares ComFlashAccess, the Windows implementation of IFlashObjectAccess over a live Flash
 * control's IShockwaveFlash. Every accessor returns the control's HRESULT, and the converting
 * getters write their out argument only after a successful call. The conversions and the direct
 * table calls live in the source file. One instance owns one reference and cannot be copied.
 */
#pragma once

#include "flashhost/flash_object_access.h"
#include "flashhost/win32/shockwave_flash.h"

namespace flashhost::win32 {

/// The Flash COM object's IShockwaveFlash as the forwards call it: text between UTF-8 and
/// BSTRs, booleans between bool and VARIANT_BOOL. The SWRemote and Stacking accessors are
/// called by their slot in the object's interface, which depends on the Flash generation the
/// forwards name. Holds a reference to the interface for its lifetime.
class ComFlashAccess final : public IFlashObjectAccess {
 public:
  // `flash` must be non-null; the constructor adds a reference of its own, and the caller keeps
  // and releases its own reference separately.
  explicit ComFlashAccess(IShockwaveFlash* flash);
  // Releases the one reference the constructor took.
  ~ComFlashAccess() override;
  // Deleted because a copy would release the interface a second time without having added a
  // reference.
  ComFlashAccess(const ComFlashAccess&) = delete;
  ComFlashAccess& operator=(const ComFlashAccess&) = delete;

  // Numeric getters copy the control's 32-bit long or int into the int32_t.
  HResult GetReadyState(std::int32_t* state) override;
  HResult GetTotalFrames(std::int32_t* frames) override;
  // Boolean getters give true for any nonzero VARIANT_BOOL the control returns.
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
  HResult GetLoop(bool* loop) override;
  HResult PutLoop(bool loop) override;
  // Text getters give an empty string when the control returns a null BSTR.
  HResult GetMovie(std::string* movie) override;
  HResult PutMovie(const std::string& movie) override;
  HResult GetFrameNum(std::int32_t* frame) override;
  HResult PutFrameNum(std::int32_t frame) override;
  HResult SetZoomRect(std::int32_t left, std::int32_t top, std::int32_t right,
                      std::int32_t bottom) override;
  HResult Zoom(std::int32_t factor) override;
  HResult Pan(std::int32_t x, std::int32_t y, std::int32_t mode) override;
  HResult Play() override;
  HResult Stop() override;
  HResult Back() override;
  HResult Forward() override;
  HResult Rewind() override;
  HResult StopPlay() override;
  HResult GotoFrame(std::int32_t frame) override;
  HResult CurrentFrame(std::int32_t* frame) override;
  HResult IsPlaying(bool* playing) override;
  HResult PercentLoaded(std::int32_t* percent) override;
  // `loaded` is written only when FrameLoaded succeeds.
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
  HResult GetDeviceFont(bool* deviceFont) override;
  HResult PutDeviceFont(bool deviceFont) override;
  HResult GetEmbedMovie(bool* embed) override;
  HResult PutEmbedMovie(bool embed) override;
  HResult GetBGColor(std::string* color) override;
  HResult PutBGColor(const std::string& color) override;
  HResult GetQuality2(std::string* quality) override;
  HResult PutQuality2(const std::string& quality) override;
  HResult LoadMovie(std::int32_t layer, const std::string& url) override;
  HResult TGotoFrame(const std::string& target, std::int32_t frame) override;
  HResult TGotoLabel(const std::string& target, const std::string& label) override;
  HResult TCurrentFrame(const std::string& target, std::int32_t* frame) override;
  HResult TCurrentLabel(const std::string& target, std::string* label) override;
  HResult TPlay(const std::string& target) override;
  HResult TStopPlay(const std::string& target) override;
  HResult SetVariable(const std::string& name, const std::string& value) override;
  HResult GetVariable(const std::string& name, std::string* value) override;
  HResult TSetProperty(const std::string& target, std::int32_t property,
                       const std::string& value) override;
  HResult TGetProperty(const std::string& target, std::int32_t property,
                       std::string* value) override;
  HResult TCallFrame(const std::string& target, std::int32_t frame) override;
  HResult TCallLabel(const std::string& target, const std::string& label) override;
  // The numeric property pair passes doubles straight through with no conversion.
  HResult TSetPropertyNum(const std::string& target, std::int32_t property, double value) override;
  HResult TGetPropertyNum(const std::string& target, std::int32_t property, double* value) override;
  HResult TGetPropertyAsNumber(const std::string& target, std::int32_t property,
                               double* value) override;
  // `slots` picks the generation's table layout: k73And74 reads slot 73, any other value reads
  // slot 74.
  HResult GetSWRemote(SWRemoteSlots slots, std::string* remote) override;
  // Writes at the slot after the getter's: 74 for k73And74, otherwise 75.
  HResult PutSWRemote(SWRemoteSlots slots, const std::string& remote) override;
  // Read at slot 75 and written at 76, whatever the generation.
  HResult GetStacking(std::string* stacking) override;
  HResult PutStacking(const std::string& stacking) override;
  HResult GetFlashVars(std::string* vars) override;
  HResult PutFlashVars(const std::string& vars) override;
  HResult GetAllowScriptAccess(std::string* access) override;
  HResult PutAllowScriptAccess(const std::string& access) override;
  HResult GetMovieData(std::string* data) override;
  HResult PutMovieData(const std::string& data) override;
  // Request and response are carried as UTF-8 text both ways.
  HResult CallFunction(const std::string& request, std::string* response) override;
  HResult SetReturnValue(const std::string& value) override;

 private:
  // A text accessor by its slot in the interface's table.
  HResult GetTextAt(int slot, std::string* text);
  // `slot` is the setter's own slot, one past its getter; the BSTR lives only for the call.
  HResult PutTextAt(int slot, const std::string& text);

  // The one counted reference this object owns; set only by the constructor and never null after
  // it.
  IShockwaveFlash* m_flash;
};

}  // namespace flashhost::win32
