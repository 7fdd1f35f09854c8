#pragma once

#include <cstdint>
#include <memory>
#include <mutex>

#include "flashhost/bind_status_callback.h"
#include "flashhost/chunked_buffer.h"
#include "flashhost/com_types.h"

namespace flashhost {

class TContentProviderStream;

/// The meeting point between a producer writing content (a movie, a resource) and the player
/// waiting for it on a bind-status callback. Either may come first: bytes written before a
/// callback is attached are kept and delivered in one notification when it comes; bytes written
/// afterwards are delivered block by block as they are written. The producer writes through a
/// TContentProviderStream, whose release finishes the content.
///
/// The producer may write from any thread while the player attaches its callback from another.
/// Each method holds the provider's lock for its whole run, the calls into the callback
/// included: that is what keeps the callback's notifications in order (a block written while
/// the buffered bytes are being delivered waits for them; the stop waits for the last block)
/// and never two at a time. A callback therefore must not call back into the provider that
/// notifies it: the lock is not recursive, and that call would never return.
class TContentProvider {
 public:
  struct Content {
    std::shared_ptr<TContentProvider> provider;
    std::unique_ptr<TContentProviderStream> stream;
  };
  /// A new provider with nothing written and no callback, and the producer's stream into it.
  static Content Create();

  TContentProvider(const TContentProvider&) = delete;
  TContentProvider& operator=(const TContentProvider&) = delete;

  /// Attaches the player's callback, replacing any earlier one, and delivers what is waiting for
  /// it: the buffered bytes in one notification, and the stop when the content is finished.
  /// Start and stop go out once per provider, to the callback attached at the time. nullptr (a
  /// bind that had no callback) detaches: later bytes are buffered again.
  void SetCallback(std::shared_ptr<BindStatusCallback> callback);
  /// True until the first Write.
  bool IsEmpty();
  /// The producer has written everything: the callback gets its stop, unless nothing was ever
  /// written. A second Finish does nothing.
  void Finish();
  /// One block from the producer, `count` bytes at `data`; *written (when given) gets the count
  /// taken, which is 0 when the callback refused the block. S_OK even then. Refused outright
  /// (E_UNEXPECTED, 0 written) after Finish, and with E_OUTOFMEMORY when the bytes waiting for
  /// a callback would pass the 4 GiB a notification can announce.
  HResult Write(const void* data, std::uint32_t count, std::uint32_t* written);

 private:
  TContentProvider() = default;

  // Each runs with m_lock held and the callback attached.
  void SendStart();
  void DeliverBuffer();
  void SendStop();

  std::mutex m_lock;
  std::shared_ptr<BindStatusCallback> m_callback;
  // Bytes written while no callback was attached, not delivered yet.
  ChunkedBuffer m_buffer;
  bool m_buffered = false;
  bool m_started = false;
  bool m_written = false;
  bool m_finished = false;
  bool m_stopped = false;
};

/// The producer's side of a content provider. Releasing it finishes the content.
class TContentProviderStream {
 public:
  explicit TContentProviderStream(std::shared_ptr<TContentProvider> provider)
      : m_provider(std::move(provider)) {}
  ~TContentProviderStream() { m_provider->Finish(); }

  TContentProviderStream(const TContentProviderStream&) = delete;
  TContentProviderStream& operator=(const TContentProviderStream&) = delete;

  /// TContentProvider::Write.
  HResult Write(const void* data, std::uint32_t count, std::uint32_t* written = nullptr) {
    return m_provider->Write(data, count, written);
  }

 private:
  std::shared_ptr<TContentProvider> m_provider;
};

}  // namespace flashhost
