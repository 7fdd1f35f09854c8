#pragma once

#include <cstdint>

#include "flashhost/byte_stream.h"
#include "flashhost/com_types.h"

namespace flashhost {

/// The flags of a data notification that is the first and the last of its bytes. A content
/// provider sends every block as a bind of its own in this sense, and every notification carries
/// them.
inline constexpr std::uint32_t kFirstAndLastDataNotification = 5;

/// Where the bytes of a bind go: the player's bind-status callback as a content provider sees
/// it. The Windows layer forwards to a real IBindStatusCallback; the engine backend answers the
/// engine's request. A provider calls it in the order start, data..., stop, with start at most
/// once, and never two calls at a time.
class BindStatusCallback {
 public:
  virtual ~BindStatusCallback() = default;

  /// The bind starts. There is no binding object: nothing can abort or suspend it.
  virtual HResult OnStartBinding() = 0;
  /// `size` more bytes, all of them in `bytes`, to be read from its first byte. The stream lives
  /// only for the call: a callback that keeps the bytes copies them. Anything but S_OK refuses
  /// them, which the producer learns as 0 bytes written.
  virtual HResult OnDataAvailable(std::uint32_t flags, std::uint32_t size, ByteStream& bytes) = 0;
  /// The content is complete; nothing follows.
  virtual HResult OnStopBinding(HResult result) = 0;
  /// The content was finished without a byte ever written. A bind-status callback hears nothing
  /// of that, not even a stop, as the player expects; a callback that must not leave its request
  /// waiting for ever ends it here. Called once, at the finish or when attached after it.
  virtual void OnFinishedEmpty() {}
};

}  // namespace flashhost
