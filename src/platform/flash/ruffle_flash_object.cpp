#include "platform/flash/ruffle_flash_object.h"

#include <QChildEvent>
#include <QCoreApplication>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QUrl>
#include <QWebEngineProfile>
#include <QWebEngineUrlRequestInterceptor>
#include <QWebEngineView>
#include <QWheelEvent>

#include "common/log.h"
#include "platform/flash/content_scheme.h"
#include "platform/flash/engine_page.h"
#include "platform/flash/engine_setup.h"
#include "platform/flash/tagged_value.h"

namespace flash {
namespace {

constexpr vorn::LogChannel kLog{"flash"};

constexpr char kCallPrompt[] = "vorn:call";
constexpr char kResultsPrompt[] = "vorn:results";
constexpr char kFailedPrompt[] = "vorn:failed";
constexpr char kStatePrompt[] = "vorn:state";
constexpr char kFSCommandPrompt[] = "vorn:fscommand";

// The most of one movie call the host takes, in characters of the page's JSON. A save comes
// whole in one call and its form has no limit of its own, so this is far above any save a game
// writes: a lower one would lose saves. Its values, and the invoke XML written of them, are
// made whole before anyone reads them, and that XML can be twenty times the JSON (an array of
// small numbers): a hostile call costs a few hundred megabytes for a moment, never more.
constexpr qsizetype kMaxMovieCallChars = qsizetype{1} << 24;

// The page reads our scheme and inline data only: no remote address, no file:// URL.
class LocalOnlyInterceptor final : public QWebEngineUrlRequestInterceptor {
 public:
  using QWebEngineUrlRequestInterceptor::QWebEngineUrlRequestInterceptor;
  void interceptRequest(QWebEngineUrlRequestInfo& info) override {
    const QString scheme = info.requestUrl().scheme();
    if (scheme != kContentScheme && scheme != "data" && scheme != "blob") info.block(true);
  }
};

QString ContentUrl(const QString& prefix, const QString& localPath) {
  QUrl url;
  url.setScheme(kContentScheme);
  url.setHost("app");
  url.setPath(prefix + localPath);
  return url.toString(QUrl::FullyEncoded);
}

QString ScaleModeName(int mode) {
  switch (mode) {
    case 1:
      return "noBorder";
    case 2:
      return "exactFit";
    case 3:
      return "noScale";
    default:
      return "showAll";
  }
}

std::uint8_t ModifiersOf(const QInputEvent* event) {
  std::uint8_t bits = 0;
  const Qt::KeyboardModifiers keys = event->modifiers();
  if (keys & Qt::ShiftModifier) bits |= InputMessage::kShift;
  if (keys & Qt::ControlModifier) bits |= InputMessage::kControl;
  if (keys & Qt::AltModifier) bits |= InputMessage::kAlt;
  if (const auto* mouse = dynamic_cast<const QSinglePointEvent*>(event)) {
    const Qt::MouseButtons buttons = mouse->buttons();
    if (buttons & Qt::LeftButton) bits |= InputMessage::kLeftButton;
    if (buttons & Qt::RightButton) bits |= InputMessage::kRightButton;
    if (buttons & Qt::MiddleButton) bits |= InputMessage::kMiddleButton;
  }
  return bits;
}

InputMessage::Button ButtonOf(Qt::MouseButton button) {
  switch (button) {
    case Qt::LeftButton:
      return InputMessage::Button::Left;
    case Qt::RightButton:
      return InputMessage::Button::Right;
    case Qt::MiddleButton:
      return InputMessage::Button::Middle;
    default:
      return InputMessage::Button::None;
  }
}

std::optional<InputMessage> ToInputMessage(QEvent* event) {
  InputMessage m;
  switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
      auto* key = static_cast<QKeyEvent*>(event);
      m.type = event->type() == QEvent::KeyPress ? InputMessage::Type::KeyDown
                                                 : InputMessage::Type::KeyUp;
      m.key = key->key();
      m.modifiers = ModifiersOf(key);
      m.autoRepeat = key->isAutoRepeat();
      return m;
    }
    case QEvent::MouseMove:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick: {
      auto* mouse = static_cast<QMouseEvent*>(event);
      static const std::map<QEvent::Type, InputMessage::Type> kTypes = {
          {QEvent::MouseMove, InputMessage::Type::MouseMove},
          {QEvent::MouseButtonPress, InputMessage::Type::ButtonDown},
          {QEvent::MouseButtonRelease, InputMessage::Type::ButtonUp},
          {QEvent::MouseButtonDblClick, InputMessage::Type::DoubleClick}};
      m.type = kTypes.at(event->type());
      m.button = ButtonOf(mouse->button());
      m.modifiers = ModifiersOf(mouse);
      m.x = qRound(mouse->position().x());
      m.y = qRound(mouse->position().y());
      return m;
    }
    case QEvent::Wheel: {
      auto* wheel = static_cast<QWheelEvent*>(event);
      m.type = InputMessage::Type::Wheel;
      m.modifiers = ModifiersOf(wheel);
      m.x = qRound(wheel->position().x());
      m.y = qRound(wheel->position().y());
      return m;
    }
    default:
      return std::nullopt;
  }
}

}  // namespace

RuffleFlashObject::RuffleFlashObject(QWidget* owner, const QString& engineFolder) : QObject(owner) {
  // An off-the-record profile of our own: the page reads nothing a browser profile holds,
  // and each Flash object has its own allowed folders.
  m_profile = new QWebEngineProfile(this);
  m_scheme = new ContentSchemeHandler(this);
  m_scheme->roots().engineFolder = engineFolder;
  m_profile->installUrlSchemeHandler(kContentScheme, m_scheme);
  m_profile->setUrlRequestInterceptor(new LocalOnlyInterceptor(this));

  m_view = new QWebEngineView(owner);
  m_page = new EnginePage(m_profile, m_view);
  m_view->setPage(m_page);
  m_view->setContextMenuPolicy(Qt::NoContextMenu);
  m_view->installEventFilter(this);
  m_page->setPromptHandler(
      [this](const QString& kind, const QString& payload) { return answerPrompt(kind, payload); });

  connect(m_page, &QWebEnginePage::loadFinished, this, [this](bool ok) {
    m_pageReady = ok && !m_destroyed && !m_failed;
    if (!ok && !m_destroyed) {
      kLog.Error("the engine page did not load from " + m_scheme->roots().engineFolder);
      // Posted: when the engine's process died in the middle of the load, that is the news.
      QMetaObject::invokeMethod(
          this, [this] { reportFailure(Failure::MovieNotLoaded); }, Qt::QueuedConnection);
    }
    if (!m_pageReady) return;
    for (QWidget* child : m_view->findChildren<QWidget*>()) watchInputOf(child);
    flushOutbox();
    startMovieIfReady();
  });
  connect(m_page, &QWebEnginePage::renderProcessTerminated, this,
          [this] { reportFailure(Failure::EngineStopped); });

  // Without an owner the view would show as a window of its own; whoever adopts it shows it.
  // Until then, or a movie or a call, the object may well stay unused, as start-up's player
  // control does: its page, a process of the web engine, would only slow the game's start.
  if (!owner) return;
  loadPage();
  m_view->show();
}

RuffleFlashObject::~RuffleFlashObject() {
  // The page must go before the profile it was made with.
  delete m_view.data();
}

QWidget* RuffleFlashObject::view() const { return m_view; }

void RuffleFlashObject::loadPageOnce() {
  if (!m_pageAsked && !m_destroyed) loadPage();
}

void RuffleFlashObject::loadPage() {
  m_pageAsked = true;
  ++m_pageGeneration;
  m_callsToPage = 0;
  m_page->load(QUrl(ContentUrl("/engine/", "player.html")));
}

void RuffleFlashObject::setMovie(const QString& path) {
  const QFileInfo movie(path);
  QStringList& installed = m_scheme->roots().installFolders;
  if (!installed.contains(movie.absolutePath())) installed.append(movie.absolutePath());
  playMovie(ContentUrl("/file", movie.absoluteFilePath()),
            ContentUrl("/file", movie.absolutePath() + '/'));
}

void RuffleFlashObject::setMemoryHandler(MemoryRequestHandler handler) {
  m_scheme->setMemoryHandler(std::move(handler));
}

void RuffleFlashObject::setMemoryMovie(const QString& path) {
  playMovie(ContentUrl("/memory/", path),
            ContentUrl("/memory/", path.left(path.lastIndexOf('/') + 1)));
}

void RuffleFlashObject::playMovie(const QString& url, const QString& base) {
  m_movieUrl = url;
  m_movieBase = base;
  loadPageOnce();
  // The page plays one movie in its life: another one starts on a fresh page.
  if (m_movieStarted) {
    restart();
    return;
  }
  startMovieIfReady();
}

void RuffleFlashObject::setScaleMode(int mode) { m_scaleMode = mode; }

void RuffleFlashObject::setGeometry(const QRect& rect) {
  if (m_view) m_view->setGeometry(rect);
}

void RuffleFlashObject::pressLeftButtonAt(const QPoint& point) {
  if (!m_view || m_destroyed) return;
  // The engine's input arrives at the view's render widget; a sent event is handled before
  // sendEvent returns and leaves the real cursor where it is.
  QWidget* target = m_view->focusProxy() ? m_view->focusProxy() : m_view.data();
  QMouseEvent press(QEvent::MouseButtonPress, QPointF(point), QPointF(target->mapToGlobal(point)),
                    Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(target, &press);
}

void RuffleFlashObject::allowFolder(const QString& folder) {
  QStringList& allowed = m_scheme->roots().confinedFolders;
  const QString absolute = QFileInfo(folder).absoluteFilePath();
  if (!allowed.contains(absolute)) allowed.append(absolute);
}

void RuffleFlashObject::setFlashCallHandler(FlashCallHandler handler) {
  m_flashCallHandler = std::move(handler);
}

void RuffleFlashObject::setInputFilter(InputFilter filter) { m_inputFilter = std::move(filter); }

void RuffleFlashObject::setFailureHandler(FailureHandler handler) {
  m_failureHandler = std::move(handler);
}

void RuffleFlashObject::startMovieIfReady() {
  if (!m_pageReady || m_movieStarted || m_destroyed || m_movieUrl.isEmpty()) return;
  m_movieStarted = true;
  QJsonObject options;
  options["url"] = m_movieUrl;
  options["base"] = m_movieBase;
  options["fileBase"] = ContentUrl("/file/", "");
  options["scale"] = ScaleModeName(m_scaleMode);
  if (!m_options.backgroundColor.isEmpty()) options["backgroundColor"] = m_options.backgroundColor;
  if (!m_options.quality.isEmpty()) options["quality"] = m_options.quality;
  if (!m_options.salign.isEmpty()) options["salign"] = m_options.salign;
  if (!m_options.wmode.isEmpty()) options["wmode"] = m_options.wmode;
  options["menu"] = m_options.menu;
  options["allowScriptAccess"] = m_options.allowScriptAccess;
  if (!m_options.flashVars.isEmpty()) options["parameters"] = m_options.flashVars;
  if (!qEnvironmentVariableIsEmpty("VORN_ENGINE_LOG")) options["logLevel"] = "warn";
  m_page->runJavaScript("vorn.start(" + QJsonDocument(options).toJson(QJsonDocument::Compact) +
                        ")");
}

void RuffleFlashObject::callFunction(const bridge::InvokeCall& call, Completion done) {
  if (m_destroyed || m_failed) {
    QMetaObject::invokeMethod(
        this,
        [done = std::move(done)] {
          if (done) done(std::nullopt);
        },
        Qt::QueuedConnection);
    return;
  }
  loadPageOnce();  // before the call's number: a page counts its calls from the first
  // The page numbers the calls in the order they reach it, which is the order they are sent
  // in: the number stays out of the script, so that a call sent again in the same words runs
  // a script the page has compiled before.
  m_pending.emplace(++m_callsToPage, std::move(done));
  send(QJsonDocument(QJsonArray{call.name, TaggedArguments(call.arguments)})
           .toJson(QJsonDocument::Compact));
}

// The engine stops and goes on in the same queue as the calls, so that each takes effect
// exactly between the calls made before and after it.
void RuffleFlashObject::setSuspended(bool suspended) {
  if (suspended == m_suspended || m_destroyed || m_failed) return;
  m_suspended = suspended;
  if (suspended) {
    send(QStringLiteral(R"({"suspend":%1})").arg(++m_suspensions));
    return;
  }
  // Shown before it goes on: the engine then draws its next frame as it plays.
  m_engineStopped = false;
  updatePageVisibility();
  send(R"({"resume":true})");
}

void RuffleFlashObject::setCovered(bool covered) {
  m_covered = covered;
  updatePageVisibility();
}

// A hidden page draws no frames, and the engine plays on from a timer of its own. It is hidden
// for a suspension only once the page said the engine stands still: hidden while it plays,
// the engine would start that timer, which then ticks on even while it stands still.
void RuffleFlashObject::updatePageVisibility() {
  if (m_destroyed || !m_page) return;
  m_page->setVisible(!m_covered && !m_engineStopped);
}

void RuffleFlashObject::send(const QString& entry) {
  m_outbox.push_back(entry);
  // While the page waits in a prompt, new calls travel back as its answer and run before the
  // movie's call returns, unless earlier batches are still on their way: those come first.
  if (m_promptDepth > 0 && m_unackedDeliveries == 0) return;
  flushOutbox();
}

QString RuffleFlashObject::takeOutbox() {
  if (m_outbox.isEmpty()) return QString();
  QString batch = '[' + m_outbox.join(',') + ']';
  m_outbox.clear();
  return batch;
}

void RuffleFlashObject::flushOutbox() {
  if (!m_pageReady || m_outbox.isEmpty()) return;
  ++m_unackedDeliveries;
  // The batch is JSON, so it is also a JavaScript literal.
  QPointer<RuffleFlashObject> self(this);
  const quint64 generation = m_pageGeneration;
  m_page->runJavaScript("vorn.deliver(" + takeOutbox() + ")",
                        [self, generation](const QVariant& results) {
                          if (!self || self->m_pageGeneration != generation) return;
                          --self->m_unackedDeliveries;
                          self->completeCalls(results.toString());
                        });
}

QString RuffleFlashObject::answerPrompt(const QString& kind, const QString& payload) {
  ++m_promptDepth;
  std::optional<bridge::InvokeValue> returnValue;
  if (kind == kCallPrompt) {
    const bool outer = m_inFlashCall;
    std::optional<bridge::InvokeValue> outerValue = std::move(m_returnValue);
    m_returnValue.reset();
    m_inFlashCall = true;
    handleMovieCall(payload);
    returnValue = std::move(m_returnValue);
    m_returnValue = std::move(outerValue);
    m_inFlashCall = outer;
  } else if (kind == kStatePrompt) {
    handleState(payload);
  } else if (kind == kFSCommandPrompt) {
    handleFSCommand(payload);
  } else if (kind == kResultsPrompt) {
    completeCalls(payload);
  } else if (kind == kFailedPrompt) {
    reportFailure(payload == "stopped" ? Failure::EngineStopped : Failure::MovieNotLoaded);
  }
  --m_promptDepth;
  QString calls;
  if (m_unackedDeliveries == 0)
    calls = takeOutbox();
  else
    flushOutbox();
  if (!returnValue) return calls;
  // The page reads an answer with a value as {calls, value}.
  QJsonObject answer;
  answer["value"] = ToTagged(*returnValue);
  answer["calls"] =
      calls.isEmpty() ? QJsonValue() : QJsonDocument::fromJson(calls.toUtf8()).array();
  return QString::fromUtf8(QJsonDocument(answer).toJson(QJsonDocument::Compact));
}

bool RuffleFlashObject::setReturnValue(const bridge::InvokeValue& value) {
  if (!m_inFlashCall) return false;
  m_returnValue = value;
  return true;
}

void RuffleFlashObject::play() {
  if (m_pageReady && !m_destroyed) m_page->runJavaScript("vorn.play()");
}

void RuffleFlashObject::pause() {
  if (m_pageReady && !m_destroyed) m_page->runJavaScript("vorn.pause()");
}

// Told later, once the page goes on: a handler may well call into the movie, which it could
// not while the page waits for it.
void RuffleFlashObject::handleState(const QString& payload) {
  const QJsonObject json = QJsonDocument::fromJson(payload.toUtf8()).object();
  const PlayerState state{json["readyState"].toInt(), json["playing"].toBool(),
                          json["frames"].toInt()};
  const quint64 generation = m_pageGeneration;
  QMetaObject::invokeMethod(
      this,
      [this, state, generation] {
        if (!m_destroyed && generation == m_pageGeneration && m_stateHandler) m_stateHandler(state);
      },
      Qt::QueuedConnection);
}

void RuffleFlashObject::handleFSCommand(const QString& payload) {
  const QJsonArray command = QJsonDocument::fromJson(payload.toUtf8()).array();
  if (m_destroyed || !m_fsCommandHandler || command.size() != 2) return;
  m_fsCommandHandler(command.at(0).toString(), command.at(1).toString());
}

void RuffleFlashObject::handleMovieCall(const QString& payload) {
  if (m_destroyed) return;
  if (payload.size() > kMaxMovieCallChars) {
    kLog.Warning(QStringLiteral("dropped a call of the movie of %1 characters: longer than %2")
                     .arg(payload.size())
                     .arg(kMaxMovieCallChars));
    return;
  }
  const QJsonArray call = QJsonDocument::fromJson(payload.toUtf8()).array();
  if (call.size() != 2 || !call.at(0).isString()) return;
  if (m_flashCallHandler)
    m_flashCallHandler({call.at(0).toString(), ArgumentsFromTagged(call.at(1).toArray())});
}

void RuffleFlashObject::completeCalls(const QString& resultsJson) {
  const QJsonArray results = QJsonDocument::fromJson(resultsJson.toUtf8()).array();
  for (const QJsonValue& entry : results) {
    const QJsonArray result = entry.toArray();
    if (result.at(0) == QJsonValue("stopped")) {
      if (m_suspended && static_cast<quint64>(result.at(1).toDouble()) == m_suspensions) {
        m_engineStopped = true;
        updatePageVisibility();
      }
      continue;
    }
    const auto it = m_pending.find(static_cast<quint64>(result.at(0).toDouble()));
    if (it == m_pending.end()) continue;
    Completion done = std::move(it->second);
    m_pending.erase(it);
    if (!done) continue;
    if (result.at(1).toBool())
      done(FromTagged(result.at(2)));
    else
      done(std::nullopt);
  }
}

void RuffleFlashObject::failAllPending() {
  m_outbox.clear();
  std::map<quint64, Completion> pending;
  pending.swap(m_pending);
  for (auto& [id, done] : pending) {
    if (done) done(std::nullopt);
  }
}

// Once per failure. The handler runs later: the failure may be noticed inside one of the
// page's prompts, or inside the engine's own notification.
void RuffleFlashObject::reportFailure(Failure failure) {
  if (m_failed || m_destroyed) return;
  m_failed = true;
  m_pageReady = false;
  failAllPending();
  QMetaObject::invokeMethod(
      this,
      [this, failure] {
        if (m_failureHandler && m_failed && !m_destroyed) m_failureHandler(failure);
      },
      Qt::QueuedConnection);
}

void RuffleFlashObject::restart() {
  if (m_destroyed) return;
  failAllPending();  // numbered for the page that is going
  m_failed = false;
  m_suspended = false;
  m_engineStopped = false;
  updatePageVisibility();
  m_pageReady = false;
  m_movieStarted = false;
  m_unackedDeliveries = 0;
  loadPage();
}

void RuffleFlashObject::destroy() {
  if (m_destroyed) return;
  m_destroyed = true;
  m_pageReady = false;
  if (m_page) {
    m_page->setAudioMuted(true);
    m_page->runJavaScript("vorn.destroy()");
  }
  if (m_view) {
    m_view->hide();
    m_view->deleteLater();  // may be inside one of the page's own prompts right now
  }
  failAllPending();
}

void RuffleFlashObject::watchInputOf(QObject* widget) {
  widget->removeEventFilter(this);
  widget->installEventFilter(this);
}

bool RuffleFlashObject::eventFilter(QObject* watched, QEvent* event) {
  // The window system hides the view when its window is minimised, and shows it again; the
  // view would hide the page at once, before the movie heard of its pause. Whether the page is
  // seen follows setSuspended() and setCovered() instead.
  if ((event->type() == QEvent::Hide || event->type() == QEvent::Show) && event->spontaneous())
    return true;
  if (event->type() == QEvent::Show && watched == m_view) loadPageOnce();
  // The view's own show makes the page seen; covered or suspended, it is not.
  if (event->type() == QEvent::Show && watched == m_view)
    QMetaObject::invokeMethod(this, &RuffleFlashObject::updatePageVisibility, Qt::QueuedConnection);
  if (event->type() == QEvent::ChildAdded && watched == m_view) {
    QObject* child = static_cast<QChildEvent*>(event)->child();
    if (child->isWidgetType()) watchInputOf(child);
    return false;
  }
  if (watched == m_view) return false;
  // The engine's own context menu never opens.
  if (event->type() == QEvent::ContextMenu) return true;
  if (!m_inputFilter) return false;
  const auto message = ToInputMessage(event);
  return message && m_inputFilter(*message);
}

}  // namespace flash
