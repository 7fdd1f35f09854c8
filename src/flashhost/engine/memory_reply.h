#pragma once

#include <QIODevice>
#include <cstdint>
#include <memory>

#include "flashhost/bind_status_callback.h"

namespace flashhost {

/// Carries the bytes of one bind to the engine's request for them. On one side it is the bind's
/// status callback, which hears from whichever thread the producer writes on; on the other it
/// makes the device the request reads, which the web engine reads on a thread of its own. Bytes
/// wait in between until the engine has read them, and the device ends only once the content
/// is complete and every byte was read, so a request answered late waits for its content
/// rather than ending empty. Once the engine has dropped the request (its device is gone), or
/// the player has, the bytes written after are refused, and the producer learns it as 0 bytes
/// written.
class MemoryReply final : public BindStatusCallback {
 public:
  MemoryReply();
  ~MemoryReply() override;
  MemoryReply(const MemoryReply&) = delete;
  MemoryReply& operator=(const MemoryReply&) = delete;

  /// The device that carries the content to the engine, read-only and owned by `parent` (the
  /// request's job). Content complete by now comes in a buffer of its size. Otherwise the
  /// device is sequential and its size unknown (0) until the content is complete; a read finds
  /// 0 bytes while the content waits for more, and -1 at its end, with atEnd() true; new bytes
  /// and the end are announced with readyRead on the device's own thread. One per reply.
  QIODevice* CreateDevice(QObject* parent);

  HResult OnStartBinding() override;
  HResult OnDataAvailable(std::uint32_t flags, std::uint32_t size, ByteStream& bytes) override;
  HResult OnStopBinding(HResult result) override;
  /// The content is complete and empty: the device ends at once.
  void OnFinishedEmpty() override;

  /// Nobody waits for the content any more (its player is gone): the device ends, and bytes
  /// written from now on are refused, as when the engine dropped the request itself.
  void Drop();

  struct Channel;

 private:
  void Complete();

  std::shared_ptr<Channel> m_channel;
};

}  // namespace flashhost
