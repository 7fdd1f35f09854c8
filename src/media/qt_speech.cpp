#include "media/qt_speech.h"

#include <QThread>
#include <memory>

#include "media/deadline.h"
#include "media/qt_voice_session.h"
#include "media/speech_queue.h"

namespace media {

// The queue and its sessions, on the speech thread.
class SpeechWorker final : public QObject {
  Q_OBJECT

 public:
  SpeechWorker() : m_queue(std::make_unique<SpeechQueue>(&QtVoiceSession::Create, QtDeadlines())) {
    m_queue->OnTextStarted = [this] { emit TextStarted(); };
    m_queue->OnTextEnded = [this] { emit TextEnded(); };
  }

  void Add(const QString& text) {
    if (m_queue) m_queue->Add(text);
  }

  // Silences the current session and ends the thread; the worker goes with the thread.
  void Close() {
    m_queue.reset();
    deleteLater();
    QThread::currentThread()->quit();
  }

 signals:
  void TextStarted();
  void TextEnded();

 private:
  std::unique_ptr<SpeechQueue> m_queue;
};

QtSpeech::QtSpeech() : m_thread(new QThread), m_worker(new SpeechWorker) {
  m_thread->setObjectName(QStringLiteral("speech"));
  m_worker->moveToThread(m_thread);
  // Crosses threads, so queued: reports arrive in order, and none after this object is gone.
  connect(m_worker, &SpeechWorker::TextStarted, this, &QtSpeech::TextStarted);
  connect(m_worker, &SpeechWorker::TextEnded, this, &QtSpeech::TextEnded);
  m_thread->start();
}

QtSpeech::~QtSpeech() {
  disconnect(m_worker, nullptr, this, nullptr);
  QMetaObject::invokeMethod(m_worker, &SpeechWorker::Close, Qt::QueuedConnection);
  // A running QThread must never be destroyed, so a stuck one is deliberately leaked.
  if (m_thread->wait(kShutdownWaitMs)) delete m_thread;
}

void QtSpeech::Speak(const QString& text) {
  QMetaObject::invokeMethod(
      m_worker, [worker = m_worker, text] { worker->Add(text); }, Qt::QueuedConnection);
}

}  // namespace media

#include "qt_speech.moc"
