/*
 * Holds the widget side of the player control. The second constructor asks the code provider for a
 * Flash object; when it is the engine's own, it wires the engine's events to the control's
 * handlers, builds the EngineFlashAccess that the forwards reach through SetFlashObject, and
 * serves the engine's memory requests through the content manager. Movies read from a device go to
 * the content manager, and PlayMovieOnEngine shows either a fake path from memory or a local file.
 * Teardown runs in a fixed order: unregister, drop pending replies, detach the forwards, destroy
 * the object, then free the access before the object.
 */
#include "flashhost/tflashplayercontrol.h"

#include <QBuffer>
#include <QFileInfo>
#include <QPainter>

#include "common/log.h"
#include "flashhost/content_stream_device.h"
#include "flashhost/engine/engine_flash_access.h"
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
  // A failed CreateInstance or a null object leaves m_flash empty, so the control paints the
  // window colour and its forwards have no object.
  if (codeProvider.CreateInstance(kOleObjectId, &object) != kSOk || !object) return;
  m_flash.reset(static_cast<flash::FlashObject*>(object));
  // This is null for an object that is not the engine's, and only a non-null engine gets events,
  // access and the view wired below.
  m_engine = dynamic_cast<flash::RuffleFlashObject*>(m_flash.get());
  // An object that is not the engine's offers no way in for the forwards: they fail with
  // E_NOINTERFACE, as with an object without IShockwaveFlash.
  SetFlashObject([this](IFlashObjectAccess** access) {
    *access = m_access.get();
    // m_access is read at each call rather than captured, so a forward before it is built, or
    // after the destructor resets it, gets E_NOINTERFACE.
    return m_access ? kSOk : kENoInterface;
  });
  if (!m_engine) return;
  EngineFlashAccess::Events events;
  // The handlers are tested at each event, so they may be set or cleared at any time after
  // construction.
  events.readyStateChange = [this](std::int32_t state) {
    if (OnReadyStateChange) OnReadyStateChange(*this, state);
  };
  events.progress = [this](std::int32_t percent) {
    if (OnProgress) OnProgress(*this, percent);
  };
  events.fsCommand = [this](const QString& command, const QString& args) {
    if (OnFSCommand) OnFSCommand(*this, command, args);
  };
  events.flashCall = [this](const QString& request) {
    if (OnFlashCall) OnFlashCall(*this, request);
  };
  events.playMovie = [this](const std::string& url) { PlayMovieOnEngine(url); };
  m_access =
      std::make_unique<EngineFlashAccess>(*m_engine, codeProvider.GetModuleVersion(), events);
  // The engine's view becomes the control's own window, as an in-place object's does.
  m_engine->view()->setParent(this);
  m_engine->view()->show();
  // This starts at the 100 by 100 rect set above and follows the widget through resizeEvent
  // afterwards.
  m_engine->setGeometry(rect());
  m_engine->setMemoryHandler([this](QWebEngineUrlRequestJob* job, const QString& path) {
    // Expired replies are pruned on each new request, so the vector holds little more than the
    // replies still alive.
    std::erase_if(m_replies, [](const std::weak_ptr<MemoryReply>& r) { return r.expired(); });
    if (auto reply = ServeMemoryRequest(m_contentManager, *this, job, path))
      m_replies.push_back(reply);
  });
}

TFlashPlayerControl::~TFlashPlayerControl() {
  // This comes first, so the content manager no longer reaches this control while the rest is torn
  // down.
  m_contentManager.UnregisterControl(this);
  for (const std::weak_ptr<MemoryReply>& reply : m_replies) {
    if (auto alive = reply.lock()) alive->Drop();
  }
  // The forwards are detached before the access goes, so none can reach m_access while it is
  // reset.
  SetFlashObject({});
  // Fails the calls into the movie still waiting, a CallFunction among them.
  if (m_flash) m_flash->destroy();
  // The access holds a reference to the engine object, so it is freed before m_flash.
  m_access.reset();
  m_flash.reset();
}

bool TFlashPlayerControl::PlayStream(QIODevice& source) {
  return PlayFromStream(false, -1, source);
}

bool TFlashPlayerControl::PlayLayerStream(int layer, QIODevice& source) {
  // A layer other than 0 returns false without reading `source`.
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
  // This view borrows the bytes of `movie`, which stays alive until the load call below has
  // returned.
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
  // The provider taken back for the fake path is discarded, and clearing the path makes a second
  // call do nothing.
  if (!m_memoryMovie.empty()) m_contentManager.TakeProvider(m_memoryMovie);
  m_memoryMovie.clear();
}

HResult TFlashPlayerControl::PutMovie(const std::string& url) {
  // S_OK whatever the url, even one that shows no movie.
  SetMovie(url);
  return kSOk;
}

HResult TFlashPlayerControl::LoadMovie(std::int32_t layer, const std::string& url) {
  try {
    // A failure is only logged, and the caller still gets S_OK.
    FlashForwards::LoadMovie(layer, url);
  } catch (const Error& error) {
    kLog.Info(QString::fromStdString("LoadMovie: " + error.message()));
  }
  return kSOk;
}

HResult TFlashPlayerControl::GetBase(std::string* base) {
  // A null `base` is allowed and skipped.
  if (base) *base = Base();
  return kSOk;
}

void TFlashPlayerControl::PlayMovieOnEngine(const std::string& url) {
  // Replaying the same fake path keeps its movie, while any other url drops it first.
  if (url != m_memoryMovie) DropUnrequestedMovie();
  // With null outputs this only tests whether `url` is a fake path.
  if (TContentManager::ParseMemoryPath(url, nullptr, nullptr)) {
    m_memoryMovie = url;
    m_engine->setMemoryMovie(MemoryMoviePath(url));
    return;
  }
  const QString path = LocalPathOf(QString::fromStdString(url));
  // For a url that is not an existing local file, setMovie is not called at all.
  if (!path.isEmpty() && QFileInfo(path).isFile()) m_engine->setMovie(path);
}

HResult TFlashPlayerControl::CallOnLoadExternalResource(const std::string& url,
                                                        std::vector<std::uint8_t>* bytes) {
  // S_FALSE means no handler is set, unlike a handler that wrote nothing, which gives S_OK and
  // empty bytes.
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
  // The device owns the core stream from here; a null `stream` gives it none.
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
  // The Flash object follows the widget's size.
  if (m_flash) m_flash->setGeometry(rect());
}

void TFlashPlayerControl::paintEvent(QPaintEvent* event) {
  // With an object, its view, a child widget, draws itself.
  if (m_flash) {
    QWidget::paintEvent(event);
    return;
  }
  // The system's window colour is the background of a window's content, which Qt's palette
  // calls Base (Window is that of dialogs and buttons).
  QPainter(this).fillRect(rect(), palette().color(QPalette::Base));
}

}  // namespace flashhost
