#pragma once

#include <urlmon.h>

#include <memory>

#include "flashhost/bind_status_callback.h"

namespace flashhost::win32 {

/// A content provider's notifications passed to the player's real IBindStatusCallback: start
/// with no binding object, each block as its own memory stream (on a global memory block freed
/// with the stream) in a storage medium with the content's format descriptor, stop with no
/// error text.
class ComBindStatusCallback final : public BindStatusCallback {
 public:
  /// Holds a reference to `callback` for its own life.
  explicit ComBindStatusCallback(IBindStatusCallback* callback);
  ~ComBindStatusCallback() override;

  ComBindStatusCallback(const ComBindStatusCallback&) = delete;
  ComBindStatusCallback& operator=(const ComBindStatusCallback&) = delete;

  HResult OnStartBinding() override;
  HResult OnDataAvailable(std::uint32_t flags, std::uint32_t size, ByteStream& bytes) override;
  HResult OnStopBinding(HResult result) override;

 private:
  IBindStatusCallback* m_callback;
};

/// `callback` for a content provider; nullptr for none.
std::shared_ptr<BindStatusCallback> WrapBindStatusCallback(IBindStatusCallback* callback);

}  // namespace flashhost::win32
