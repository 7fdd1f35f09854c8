#pragma once

#include <QIODevice>
#include <memory>

#include "flashhost/tcontentprovider.h"

namespace flashhost {

/// The producer's end of a content provider as a Qt device: the stream a program writes a
/// movie or a resource into. What is written goes to the player as it comes; closing or
/// destroying the device completes the content. Write-only and sequential. It may be written
/// and destroyed on any thread, by one thread at a time.
class ContentStreamDevice final : public QIODevice {
 public:
  explicit ContentStreamDevice(std::unique_ptr<TContentProviderStream> stream,
                               QObject* parent = nullptr);
  ~ContentStreamDevice() override;

  bool isSequential() const override { return true; }
  /// Completes the content.
  void close() override;
  /// The stream back, the content not completed; the device is closed.
  std::unique_ptr<TContentProviderStream> TakeStream();

 protected:
  qint64 readData(char* data, qint64 maxSize) override;
  /// What the player took; -1 when it took nothing, as when it no longer waits for the content.
  qint64 writeData(const char* data, qint64 size) override;

 private:
  std::unique_ptr<TContentProviderStream> m_stream;
};

}  // namespace flashhost
