#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "flashhost/com_types.h"
#include "flashhost/tcontentprovider.h"

namespace flashhost {

/// What the content manager needs of a Flash player control: its movie, its base, and its two
/// load-external-resource events. The player control of each platform implements it (the
/// engine-backed one on Linux, the OLE one on Windows), and unregisters itself from the content
/// manager when it is destroyed. Text is UTF-8.
class IFlashPlayerControlBase {
 public:
  virtual ~IFlashPlayerControlBase() = default;

  /// Sets the control's movie to `url`; S_OK.
  virtual HResult PutMovie(const std::string& url) = 0;
  /// Loads `url` into the control's layer `layer`; S_OK.
  virtual HResult LoadMovie(std::int32_t layer, const std::string& url) = 0;
  /// The control's base (the folder or URL relative paths start from), empty when it has none;
  /// S_OK.
  virtual HResult GetBase(std::string* base) = 0;
  /// Fires OnLoadExternalResource for the resource `url`: its handler writes the resource into
  /// *bytes. S_OK; S_FALSE when no handler is assigned.
  virtual HResult CallOnLoadExternalResource(const std::string& url,
                                             std::vector<std::uint8_t>* bytes) = 0;
  /// Fires OnLoadExternalResourceEx for the resource `url`. A handler that sets *handled takes
  /// the content over: it may move the stream out of *stream, write to it later, from any
  /// thread, and release it when the content is complete (the release finishes it); a stream
  /// it leaves in place is released when the call returns. S_OK; S_FALSE when no handler is
  /// assigned.
  virtual HResult CallOnLoadExternalResourceEx(const std::string& url,
                                               std::unique_ptr<TContentProviderStream>* stream,
                                               bool* handled) = 0;
};

}  // namespace flashhost
