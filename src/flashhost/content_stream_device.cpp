/*
 * Adapts a TContentProviderStream to a write-only, unbuffered Qt device. Each write is cut into
 * pieces of at most the uint32 maximum for the stream's Write. close drops the stream, while
 * TakeStream hands it back with the device closed.
 */
#include "flashhost/content_stream_device.h"

#include <algorithm>
#include <limits>

namespace flashhost {

ContentStreamDevice::ContentStreamDevice(std::unique_ptr<TContentProviderStream> stream,
                                         QObject* parent)
    : QIODevice(parent), m_stream(std::move(stream)) {
  // With a null stream the device is never opened, so Qt refuses writes to it.
  if (m_stream) open(QIODevice::WriteOnly | QIODevice::Unbuffered);
}

ContentStreamDevice::~ContentStreamDevice() = default;

void ContentStreamDevice::close() {
  QIODevice::close();
  m_stream.reset();
}

std::unique_ptr<TContentProviderStream> ContentStreamDevice::TakeStream() {
  QIODevice::close();
  return std::move(m_stream);
}

// The device is write-only: every read fails.
qint64 ContentStreamDevice::readData(char*, qint64) { return -1; }

qint64 ContentStreamDevice::writeData(const char* data, qint64 size) {
  if (!m_stream) return -1;
  qint64 done = 0;
  while (done < size) {
    const auto count = static_cast<std::uint32_t>(
        std::min<qint64>(size - done, std::numeric_limits<std::uint32_t>::max()));
    std::uint32_t written = 0;
    // Writing stops at the first refusal or zero-byte write. Pieces already taken still count.
    if (m_stream->Write(data + done, count, &written) != kSOk || written == 0) break;
    done += written;
  }
  // A partial write reports its count; only a write where nothing was taken is an error.
  if (done == 0 && size > 0) {
    setErrorString("the player took none of the bytes");
    return -1;
  }
  return done;
}

}  // namespace flashhost
