/*
 * Carries one piece of content from a producer to the player's bind callback, in whichever order
 * the two arrive. Write either hands a block straight to an attached callback or appends it to a
 * buffer, SetCallback flushes that buffer in one notification, and Finish, run by the stream's
 * destructor, sends the stop. The flags keep start and stop to once per provider, and m_written
 * chooses between a real stop and OnFinishedEmpty.
 */
#include "flashhost/tcontentprovider.h"

#include <limits>
#include <new>
#include <span>

namespace flashhost {

TContentProvider::Content TContentProvider::Create() {
  // The constructor is private, so make_shared cannot reach it; the stream shares ownership,
  // keeping the provider alive until its destructor has called Finish.
  std::shared_ptr<TContentProvider> provider(new TContentProvider());
  auto stream = std::make_unique<TContentProviderStream>(provider);
  return {std::move(provider), std::move(stream)};
}

void TContentProvider::SetCallback(std::shared_ptr<BindStatusCallback> callback) {
  std::lock_guard lock(m_lock);
  m_callback = std::move(callback);
  if (!m_callback) return;
  if (!m_written) {
    if (m_finished) m_callback->OnFinishedEmpty();
    return;
  }
  SendStart();
  if (m_buffered) DeliverBuffer();
  if (m_finished) SendStop();
}

bool TContentProvider::IsEmpty() {
  std::lock_guard lock(m_lock);
  return !m_written;
}

void TContentProvider::Finish() {
  std::lock_guard lock(m_lock);
  if (m_finished) return;
  m_finished = true;
  if (!m_callback) return;
  if (!m_written) {
    m_callback->OnFinishedEmpty();
    return;
  }
  SendStart();
  SendStop();
}

HResult TContentProvider::Write(const void* data, std::uint32_t count, std::uint32_t* written) {
  if (written) *written = 0;
  if (!data && count != 0) return kEPointer;
  const std::span<const std::uint8_t> bytes(static_cast<const std::uint8_t*>(data), count);
  std::lock_guard lock(m_lock);
  // Bytes after the stop would reach a player that has closed the bind.
  if (m_finished) return kEUnexpected;

  if (m_callback) {
    m_written = true;
    SendStart();
    // The block goes out as it is: the callback reads it during the call.
    MemoryByteStream stream(bytes);
    const HResult result =
        m_callback->OnDataAvailable(kFirstAndLastDataNotification, count, stream);
    if (written && result == kSOk) *written = count;
    return kSOk;
  }

  // Example: with 4,294,967,000 bytes buffered there is room for only 295 more, so a block of 400
  // is refused and nothing is appended.
  if (count > std::numeric_limits<std::uint32_t>::max() - m_buffer.Size()) return kEOutOfMemory;
  try {
    m_buffer.Append(bytes);
  } catch (const std::bad_alloc&) {
    return kEOutOfMemory;
  }
  m_written = true;
  m_buffered = true;
  if (written) *written = count;
  return kSOk;
}

void TContentProvider::SendStart() {
  if (m_started) return;
  m_started = true;
  m_callback->OnStartBinding();
}

void TContentProvider::DeliverBuffer() {
  ChunkedBuffer::Reader stream(m_buffer);
  m_callback->OnDataAvailable(kFirstAndLastDataNotification,
                              static_cast<std::uint32_t>(m_buffer.Size()), stream);
  // Emptied so that a callback attached later is not sent the same bytes a second time.
  m_buffer.Clear();
  m_buffered = false;
}

void TContentProvider::SendStop() {
  if (m_stopped) return;
  m_stopped = true;
  m_callback->OnStopBinding(kSOk);
}

}  // namespace flashhost
