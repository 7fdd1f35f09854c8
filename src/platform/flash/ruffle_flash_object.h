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
  /// How the engine shows and runs a movie. It reads them only when a movie starts.
  struct PlayerOptions {
    QString backgroundColor;  // "#RRGGBB"; empty: the movie's own
    QString quality;          // low, medium, high or best; empty: high
    QString salign;           // letters of T, B, L and R; empty: centred
    QString wmode;            // window, transparent, opaque, direct or gpu; empty: window
    bool menu = true;
    bool allowScriptAccess = true;  // false: no ExternalInterface and no fscommand
    QString flashVars;              // the movie's parameters as a query string
  };
  /// What the engine tells of the movie playing.
  struct PlayerState {
    int readyState = 0;  // the engine's: 0 nothing yet, 2 the movie is loaded (it has no 1)
    bool playing = false;
    int frames = 0;  // of the main timeline, once loaded
  };
  using StateHandler = std::function<void(const PlayerState& state)>;
  using FSCommandHandler = std::function<void(const QString& command, const QString& args)>;

  /// Creates the view and loads the engine page from `engineFolder`; without an `owner`, only
  /// once the view is shown or a movie or a call needs the page.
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

  /// Options for the movies started from now on.
  void setPlayerOptions(const PlayerOptions& options) { m_options = options; }
  /// Hears the state after every change the engine tells of (a movie starting, loaded, played
  /// or paused), later on the GUI thread; never what a page before the current one told.
  void setStateHandler(StateHandler handler) { m_stateHandler = std::move(handler); }
  void setFSCommandHandler(FSCommandHandler handler) { m_fsCommandHandler = std::move(handler); }
  /// Resumes or pauses the movie's frames, scripts and sound; the state handler hears the
  /// outcome. Calls into the movie still run while it is paused.
  void play();
  void pause();
  /// Called inside the flash-call handler: the value the movie's call returns; false elsewhere.
  bool setReturnValue(const bridge::InvokeValue& value);
  /// True while the page waits for one of our handlers: a call into the movie made now cannot
  /// complete before that handler returns.
  bool pageWaits() const { return m_promptDepth > 0; }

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
  void handleState(const QString& payload);
  void handleFSCommand(const QString& payload);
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
  void loadPageOnce();
  void watchInputOf(QObject* widget);

  QWebEngineProfile* m_profile = nullptr;
  ContentSchemeHandler* m_scheme = nullptr;
  EnginePage* m_page = nullptr;
  QPointer<QWebEngineView> m_view;

  // Our scheme's URL of the movie, and the base its relative loads start from.
  QString m_movieUrl;
  QString m_movieBase;
  int m_scaleMode = 0;
  bool m_pageAsked = false;  // loadPage() ran at least once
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

  PlayerOptions m_options;
  StateHandler m_stateHandler;
  FSCommandHandler m_fsCommandHandler;
  // The value the movie's call being handled returns, once the handler set one.
  std::optional<bridge::InvokeValue> m_returnValue;
  bool m_inFlashCall = false;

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
