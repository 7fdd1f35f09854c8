#include "flashhost/engine/memory_reply.h"

#include <QBuffer>
#include <QByteArray>
#include <algorithm>
#include <cstring>
#include <deque>
#include <mutex>

namespace flashhost {

class MemoryReplyDevice;

// What the callback and the device share; each may outlive the other.
struct MemoryReply::Channel {
  std::mutex lock;  // guards everything below
  std::deque<QByteArray> blocks;
  qsizetype readOfFront = 0;  // bytes of blocks.front() the engine has read
  qint64 waiting = 0;         // bytes written and not read yet
  qint64 total = 0;           // bytes written in all
  bool complete = false;
  MemoryReplyDevice* device = nullptr;
  bool dropped = false;      // nobody waits for the content: its request or player is gone
  bool grownPosted = false;  // a readyRead is on its way to the device

  // Tells the device that there is more to read, or the end, once per pass of its event loop.
  void PostGrown();
};

class MemoryReplyDevice final : public QIODevice {
 public:
  MemoryReplyDevice(std::shared_ptr<MemoryReply::Channel> channel, QObject* parent)
      : QIODevice(parent), m_channel(std::move(channel)) {
    open(QIODevice::ReadOnly | QIODevice::Unbuffered);
  }
  ~MemoryReplyDevice() override {
    std::lock_guard lock(m_channel->lock);
    m_channel->device = nullptr;
    m_channel->dropped = true;
    m_channel->blocks.clear();
  }

  bool isSequential() const override { return true; }
  qint64 bytesAvailable() const override {
    std::lock_guard lock(m_channel->lock);
    return m_channel->waiting + QIODevice::bytesAvailable();
  }
  // The web engine announces this as the content's length, so it is the whole length or 0.
  qint64 size() const override {
    std::lock_guard lock(m_channel->lock);
    return m_channel->complete ? m_channel->total : 0;
  }
  bool atEnd() const override {
    std::lock_guard lock(m_channel->lock);
    return m_channel->complete && m_channel->waiting == 0 && QIODevice::bytesAvailable() == 0;
  }

  void AnnounceGrown() {
    {
      std::lock_guard lock(m_channel->lock);
      m_channel->grownPosted = false;
    }
    emit readyRead();
  }

 protected:
  qint64 readData(char* data, qint64 maxSize) override {
    std::lock_guard lock(m_channel->lock);
    qint64 done = 0;
    auto& blocks = m_channel->blocks;
    while (done < maxSize && !blocks.empty()) {
      const QByteArray& front = blocks.front();
      const qint64 count = std::min<qint64>(maxSize - done, front.size() - m_channel->readOfFront);
      std::memcpy(data + done, front.constData() + m_channel->readOfFront, size_t(count));
      done += count;
      m_channel->readOfFront += count;
      if (m_channel->readOfFront == front.size()) {
        blocks.pop_front();
        m_channel->readOfFront = 0;
      }
    }
    m_channel->waiting -= done;
    // The end of the content reads as -1, as at the end of a sequential device; 0 is "wait
    // for readyRead".
    return done == 0 && m_channel->complete ? -1 : done;
  }
  qint64 writeData(const char*, qint64) override { return -1; }

 private:
  std::shared_ptr<MemoryReply::Channel> m_channel;
};

void MemoryReply::Channel::PostGrown() {
  if (!device || grownPosted) return;
  grownPosted = true;
  // Posted, not emitted here: the producer may be on any thread, and a reader connected
  // directly would read under this lock.
  QMetaObject::invokeMethod(
      device, [device = device] { device->AnnounceGrown(); }, Qt::QueuedConnection);
}

MemoryReply::MemoryReply() : m_channel(std::make_shared<Channel>()) {}

MemoryReply::~MemoryReply() = default;

QIODevice* MemoryReply::CreateDevice(QObject* parent) {
  std::lock_guard lock(m_channel->lock);
  if (m_channel->complete && !m_channel->dropped) {
    // Written whole before the engine asked, the usual case: a buffer of known size, which the
    // web engine reads in large steps, unlike a sequential device.
    QByteArray content;
    if (m_channel->blocks.size() == 1) {
      content = std::move(m_channel->blocks.front());
    } else {
      content.reserve(m_channel->total);
      for (const QByteArray& block : m_channel->blocks) content.append(block);
    }
    m_channel->blocks.clear();
    m_channel->waiting = 0;
    auto* buffer = new QBuffer(parent);
    buffer->setData(content);
    buffer->open(QIODevice::ReadOnly);
    return buffer;
  }
  auto* device = new MemoryReplyDevice(m_channel, parent);
  m_channel->device = device;
  if (m_channel->waiting > 0 || m_channel->complete) m_channel->PostGrown();
  return device;
}

HResult MemoryReply::OnStartBinding() { return kSOk; }

HResult MemoryReply::OnDataAvailable(std::uint32_t, std::uint32_t size, ByteStream& bytes) {
  {
    std::lock_guard lock(m_channel->lock);
    if (m_channel->dropped || m_channel->complete) return kEFail;
  }
  // Copied outside the lock: the engine goes on reading what came before meanwhile.
  QByteArray block(qsizetype(size), Qt::Uninitialized);
  if (const auto inMemory = bytes.InMemory()) {
    if (inMemory->size() < size) return kEFail;
    std::memcpy(block.data(), inMemory->data(), size);
  } else {
    std::size_t done = 0;
    while (done < size) {
      const auto read = bytes.Read(
          {reinterpret_cast<std::uint8_t*>(block.data()) + done, std::size_t(size) - done});
      if (!read || *read == 0) return kEFail;
      done += *read;
    }
  }
  std::lock_guard lock(m_channel->lock);
  if (m_channel->dropped) return kEFail;
  if (size == 0) return kSOk;
  m_channel->blocks.push_back(std::move(block));
  m_channel->waiting += size;
  m_channel->total += size;
  m_channel->PostGrown();
  return kSOk;
}

HResult MemoryReply::OnStopBinding(HResult) {
  Complete();
  return kSOk;
}

void MemoryReply::OnFinishedEmpty() { Complete(); }

void MemoryReply::Drop() {
  std::lock_guard lock(m_channel->lock);
  m_channel->dropped = true;
  m_channel->blocks.clear();
  m_channel->readOfFront = 0;
  m_channel->waiting = 0;
  m_channel->complete = true;
  m_channel->PostGrown();
}

void MemoryReply::Complete() {
  std::lock_guard lock(m_channel->lock);
  m_channel->complete = true;
  m_channel->PostGrown();
}

}  // namespace flashhost
