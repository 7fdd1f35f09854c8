#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "flashhost/bind_status_callback.h"
#include "flashhost/byte_stream.h"
#include "flashhost/com_types.h"
#include "flashhost/content_system.h"
#include "flashhost/error.h"
#include "flashhost/iflashplayercontrolbase.h"
#include "flashhost/tcontentprovider.h"

namespace flashhost {

/// The folder name every fake path holds; what makes a path or URL a fake one.
inline constexpr std::string_view kMemoryPathMarker = "46A10F369771449587DE913EFC0A258C";
/// The file name of every movie played from memory.
inline constexpr std::string_view kMemoryMovieFileName = "E4ED7C01D28A43418DBF2CB92CC35E56.swf";
/// Fake paths: the marker, the path's number and the movie file name.
inline constexpr const char* kMemoryPathFormat = "Z:\\FromMemory\\%s\\%d\\%s";
/// What a control loads before a movie from memory, so that the player drops the movie it had.
/// It lacks the marker's last character and so never matches a fake path.
inline constexpr std::string_view kPlaceholderUrl = "file://46A10F369771449587DE913EFC0A258";

/// Lets Flash player controls play movies that exist only in memory, and lets the application
/// answer the movie's requests for further files. Each movie from memory gets a fake path of
/// its own (Z:\FromMemory\<marker>\<number>\<movie file name>), owned by the control that plays
/// it; the player's binds and file opens come here through the platform's hooks, and a fake one
/// is answered from the movie's pending provider, from the owning control's events, or from the
/// control's base folder. Anything else goes to the system unchanged. Text is UTF-8.
///
/// The hooks run on whichever thread the Flash module binds or opens files on, and the control
/// operations on the GUI thread, so the manager guards its lists. It calls no control, provider
/// or system service with its lock held: an event handler may well create a movie stream.
/// A control must stay alive while a call that found it is running.
class TContentManager {
 public:
  /// `currentDirectory` gives the process's current directory: the base of a control that has
  /// none.
  explicit TContentManager(std::function<std::string()> currentDirectory);

  TContentManager(const TContentManager&) = delete;
  TContentManager& operator=(const TContentManager&) = delete;

  /// A fake path with the next number; numbers start at 1 and are never reused.
  std::string NewMemoryPath();
  /// Whether `path` (a file name or a URL, with back- or forward slashes, whatever stands before
  /// the marker) is a fake one, and then its number and the rest after the number's "/". A
  /// number part that is not a plain decimal integer of 32 bits is not a fake path.
  static bool ParseMemoryPath(std::string_view path, std::int32_t* number, std::string* rest);
  /// Whether two paths or URLs name the same content: equal numbers and rests when both are
  /// fake, equal texts when neither is (both compared case-sensitively).
  static bool IsSameContent(std::string_view a, std::string_view b);
  /// The pending provider of `url`, now no longer pending; nullptr when there is none.
  std::shared_ptr<TContentProvider> TakeProvider(std::string_view url);

  void RegisterControl(std::int32_t number, IFlashPlayerControlBase* control);
  /// The first control registered with `number`; nullptr when there is none.
  IFlashPlayerControlBase* FindControl(std::int32_t number);
  /// Forgets every number of `control`, and the movies of its that are still pending; its
  /// destructor calls this.
  void UnregisterControl(IFlashPlayerControlBase* control);

  /// Announces a movie from memory for `control` and returns the stream to write it into; the
  /// movie is complete when the stream is released. The control loads the placeholder and then
  /// the movie's fake path, into `layer` with `useLayer`, as its movie without.
  std::unique_ptr<TContentProviderStream> CreateMovieStream(IFlashPlayerControlBase& control,
                                                            bool useLayer, std::int32_t layer);
  /// CreateMovieStream with the whole of `source`, read from its first byte. A source that
  /// cannot be read leaves the control as it was.
  bool LoadMovieFromStream(IFlashPlayerControlBase& control, bool useLayer, std::int32_t layer,
                           ByteStream& source, Error* error = nullptr);

  /// A bind of the player for `url`, whose bytes go to `callback` (nullptr when the bind had
  /// none): the pending provider's movie, or for a fake path the owning control's events and
  /// then its base folder, or the system's bind of `url`. MK_S_ASYNCHRONOUS when answered from
  /// memory (the bytes come now or later), what the system answered when it bound (S_OK or
  /// MK_S_ASYNCHRONOUS), E_FAIL for a fake path whose control is gone, MK_E_NOSTORAGE when
  /// nobody answered.
  HResult BindContent(SystemBinding& binding, std::shared_ptr<BindStatusCallback> callback,
                      const std::string& url);
  /// Asks `control`'s events for the resource `rest` (a leading "/" dropped), written into
  /// `stream`: true when a handler took it over or wrote something.
  bool RequestFromControl(IFlashPlayerControlBase& control, std::string_view rest,
                          std::unique_ptr<TContentProviderStream> stream);
  /// The control's base, or the current directory when it has none.
  std::string GetControlBase(IFlashPlayerControlBase& control);
  /// A file open of the Flash module: a fake path of a live control opens the control's base,
  /// a backslash and the rest, with every "/" turned into "\"; anything else, and a rewritten
  /// path that does not open, opens the name as passed in.
  FileHandle CreateFileHook(const std::string& fileName, SystemFileOpen& open);

 private:
  struct TURLContentProviderPair {
    std::string url;
    std::shared_ptr<TContentProvider> provider;
  };
  struct TFlashPlayerControlIdPair {
    std::int32_t number;
    IFlashPlayerControlBase* control;
  };

  std::function<std::string()> m_currentDirectory;
  std::mutex m_lock;  // guards the three below
  std::int32_t m_nextNumber = 1;
  // Content waiting for its first request, in creation order.
  std::vector<TURLContentProviderPair> m_pendingProviders;
  std::vector<TFlashPlayerControlIdPair> m_controls;
};

}  // namespace flashhost
