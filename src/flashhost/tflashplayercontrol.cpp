#include "flashhost/tflashplayercontrol.h"

#include <QBuffer>
#include <QFileInfo>

#include "common/log.h"
#include "flashhost/content_stream_device.h"
#include "flashhost/engine/memory_requests.h"
#include "flashhost/tcontentmanager.h"
#include "flashhost/tflashocxcodeprovider.h"
#include "platform/flash/ruffle_flash_object.h"

namespace flashhost {

namespace {

constexpr vorn::LogChannel kLog{"flashhost"};

}  // namespace

TFlashPlayerControl::TFlashPlayerControl(QWidget* parent, TContentManager& contentManager)
    : QWidget(parent), m_contentManager(contentManager) {
  resize(100, 100);
}

TFlashPlayerControl::TFlashPlayerControl(QWidget* parent, TFlashOCXCodeProvider& codeProvider,
                                         TContentManager& contentManager)
    : QWidget(parent), m_contentManager(contentManager) {
  resize(100, 100);
  void* object = nullptr;
  if (codeProvider.CreateInstance(kOleObjectId, &object) != kSOk || !object) return;
  m_flash.reset(static_cast<flash::FlashObject*>(object));
  m_engine = dynamic_cast<flash::RuffleFlashObject*>(m_flash.get());
  if (!m_engine) return;
  // The engine's view becomes the control's own window, as an in-place object's does.
  m_engine->view()->setParent(this);
  m_engine->view()->show();
  m_engine->setGeometry(rect());
  m_engine->setMemoryHandler([this](QWebEngineUrlRequestJob* job, const QString& path) {
    std::erase_if(m_replies, [](const std::weak_ptr<MemoryReply>& r) { return r.expired(); });
    if (auto reply = ServeMemoryRequest(m_contentManager, *this, job, path))
      m_replies.push_back(reply);
  });
}

TFlashPlayerControl::~TFlashPlayerControl() {
  m_contentManager.UnregisterControl(this);
  for (const std::weak_ptr<MemoryReply>& reply : m_replies) {
    if (auto alive = reply.lock()) alive->Drop();
  }
  m_flash.reset();
}

bool TFlashPlayerControl::PlayStream(QIODevice& source) {
  return PlayFromStream(false, -1, source);
}

bool TFlashPlayerControl::PlayLayerStream(int layer, QIODevice& source) {
  return layer == 0 && PlayFromStream(true, layer, source);
}

std::unique_ptr<QIODevice> TFlashPlayerControl::OpenMovieStream() {
  return std::make_unique<ContentStreamDevice>(
      m_contentManager.CreateMovieStream(*this, false, -1));
}

std::unique_ptr<QIODevice> TFlashPlayerControl::OpenLayerStream(int layer) {
  if (layer != 0) return nullptr;
  return std::make_unique<ContentStreamDevice>(
      m_contentManager.CreateMovieStream(*this, true, layer));
}

bool TFlashPlayerControl::PlayFromStream(bool useLayer, int layer, QIODevice& source) {
  if (!source.isReadable() || (!source.isSequential() && !source.seek(0))) return false;
  const QByteArray movie = source.readAll();
  MemoryByteStream bytes(
      {reinterpret_cast<const std::uint8_t*>(movie.constData()), std::size_t(movie.size())});
  Error error;
  if (!m_contentManager.LoadMovieFromStream(*this, useLayer, layer, bytes, &error)) {
    kLog.Warning(QString::fromStdString("no movie played from a stream: " + error.message()));
    return false;
  }
  return true;
}

void TFlashPlayerControl::DropUnrequestedMovie() {
  if (!m_memoryMovie.empty()) m_contentManager.TakeProvider(m_memoryMovie);
  m_memoryMovie.clear();
}

HResult TFlashPlayerControl::PutMovie(const std::string& url) {
  if (url != m_memoryMovie) DropUnrequestedMovie();
  m_movie = QString::fromStdString(url);
  if (!m_flash) return kSOk;
  if (TContentManager::ParseMemoryPath(url, nullptr, nullptr)) {
    m_memoryMovie = url;
    if (m_engine) m_engine->setMemoryMovie(MemoryMoviePath(url));
    return kSOk;
  }
  const QString path = LocalPathOf(m_movie);
  if (!path.isEmpty() && QFileInfo(path).isFile()) m_flash->setMovie(path);
  return kSOk;
}

HResult TFlashPlayerControl::LoadMovie(std::int32_t layer, const std::string& url) {
  if (layer == 0) return PutMovie(url);
  kLog.Info(QStringLiteral("no movie for layer %1: the engine has layer 0 only").arg(layer));
  return kSOk;
}

HResult TFlashPlayerControl::GetBase(std::string* base) {
  if (base) *base = m_base.toStdString();
  return kSOk;
}

HResult TFlashPlayerControl::CallOnLoadExternalResource(const std::string& url,
                                                        std::vector<std::uint8_t>* bytes) {
  if (!OnLoadExternalResource) return kSFalse;
  QByteArray content;
  QBuffer stream(&content);
  stream.open(QIODevice::WriteOnly);
  OnLoadExternalResource(*this, QString::fromStdString(url), stream);
  if (bytes) bytes->assign(content.cbegin(), content.cend());
  return kSOk;
}

HResult TFlashPlayerControl::CallOnLoadExternalResourceEx(
    const std::string& url, std::unique_ptr<TContentProviderStream>* stream, bool* handled) {
  if (!OnLoadExternalResourceEx) return kSFalse;
  auto* device = new ContentStreamDevice(stream ? std::move(*stream) : nullptr);
  std::unique_ptr<QIODevice> held(device);
  bool answered = false;
  OnLoadExternalResourceEx(*this, QString::fromStdString(url), held, answered);
  if (handled) *handled = answered;
  // Not answered: the stream goes back, for the plain event to write into.
  if (held.get() == device && !answered && stream) *stream = device->TakeStream();
  return kSOk;
}

void TFlashPlayerControl::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  if (m_flash) m_flash->setGeometry(rect());
}

}  // namespace flashhost
