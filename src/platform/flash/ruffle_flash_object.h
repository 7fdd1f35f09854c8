#pragma once

#include <QObject>
#include <QPointer>
#include <QVector>
#include <map>

#include "platform/flash/content_scheme.h"
#include "platform/flash/flash_object.h"

class QWebEngineProfile;
class QWebEngineView;
class QWidget;

namespace flash {

class ContentSchemeHandler;
class EnginePage;

/// The Flash object on Ruffle: the engine's web build in a QWebEngineView that is a child of
/// `owner`, fed from our scheme, talking to us through the page script (page/bridge.js).
class RuffleFlashObject final : public QObject, public FlashObject {
  Q_OBJECT
 public:
  /// Creates the view and loads the engine page from `engineFolder`.
  RuffleFlashObject(QWidget* owner, const QString& engineFolder);
  ~RuffleFlashObject() override;

  void setMovie(const QString& path) override;
  void setScaleMode(int mode) override;
  void setGeometry(const QRect& rect) override;
  void pressLeftButtonAt(const QPoint& point) override;
  void allowFolder(const QString& folder) override;
  void callFunction(const bridge::InvokeCall& call, Completion done) override;
  void setSuspended(bool suspended) override;
  void setFlashCallHandler(FlashCallHandler handler) override;
  void setInputFilter(InputFilter filter) override;
  void setFailureHandler(FailureHandler handler) override;
  void restart() override;
  void destroy() override;

  /// Whether other windows cover the whole view, so that nothing of it is seen: its frames
  /// need not be drawn then. The movie plays on, sound and all.
  void setCovered(bool covered);

  /// The widget that shows the movie (for screenshots and tests).
  QWidget* view() const;

  /// Answers the page's requests below our scheme's memory folder (see ContentSchemeHandler).
  void setMemoryHandler(MemoryRequestHandler handler);
  /// Plays the movie that the memory handler answers for `path`, with the movie's relative
  /// loads below it there too. `path` is the part of the URL after the memory folder, "/"
  /// separated, as the handler will receive it.
  void setMemoryMovie(const QString& path);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QString answerPrompt(const QString& kind, const QString& payload);
  void handleMovieCall(const QString& payload);
  void completeCalls(const QString& resultsJson);
  void updatePageVisibility();
  void send(const QString& entry);
  QString takeOutbox();
  void flushOutbox();
  void playMovie(const QString& url, const QString& base);
  void startMovieIfReady();
  void failAllPending();
  void reportFailure(Failure failure);
  void loadPage();
  void watchInputOf(QObject* widget);

  QWebEngineProfile* m_profile = nullptr;
  ContentSchemeHandler* m_scheme = nullptr;
  EnginePage* m_page = nullptr;
  QPointer<QWebEngineView> m_view;

  // Our scheme's URL of the movie, and the base its relative loads start from.
  QString m_movieUrl;
  QString m_movieBase;
  int m_scaleMode = 0;
  bool m_pageReady = false;
  bool m_movieStarted = false;
  bool m_destroyed = false;
  bool m_failed = false;  // reported to the failure handler, and not restarted since
  bool m_suspended = false;
  quint64 m_suspensions = 0;  // setSuspended(true) so far: the page says which one it carried out
  bool m_engineStopped = false;  // the page said the engine stands still for the last of them
  bool m_covered = false;
  // Counts the loads of the page: results of an earlier page never reach the later one.
  quint64 m_pageGeneration = 0;

  FlashCallHandler m_flashCallHandler;
  InputFilter m_inputFilter;
  FailureHandler m_failureHandler;

  // Host -> movie calls: waiting to be sent, then waiting for their result.
  QVector<QString> m_outbox;  // each a JSON [name, args], {"suspend": n} or {"resume": true}
  std::map<quint64, Completion> m_pending;  // by the number the page gives the call
  quint64 m_callsToPage = 0;    // the calls sent, or waiting to be, to the page loaded last
  int m_promptDepth = 0;        // > 0 while the page waits in a prompt for us
  int m_unackedDeliveries = 0;  // batches handed to runJavaScript that have not come back
};

}  // namespace flash
