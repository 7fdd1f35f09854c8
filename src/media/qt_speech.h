#pragma once

#include <QObject>
#include <QString>

#include "media/speech.h"

class QThread;

namespace media {

class SpeechWorker;

/// Speech with the system's engine through Qt TextToSpeech, a new voice object per text.
///
/// Texts are queued, not waited for: Speak returns at once and the GUI thread never blocks
/// or runs a nested event loop. The engine's sessions live on a thread of their own, because
/// merely opening one can take seconds (speech-dispatcher lists every voice it has), and a
/// speech server that hangs must not take the window with it; that thread touches nothing of
/// the host. Create, use and destroy on the GUI thread.
class QtSpeech final : public QObject, public Speech {
  Q_OBJECT

 public:
  /// How long the destructor waits for the speech thread before leaving it behind.
  static constexpr int kShutdownWaitMs = 3000;

  QtSpeech();
  /// Silences the text being read and forgets the waiting ones. Waits at most kShutdownWaitMs
  /// for the speech thread; a thread stuck in the engine is left to end with the process.
  ~QtSpeech() override;

  void Speak(const QString& text) override;

 signals:
  /// Emitted on the GUI thread when a text's own voice object starts reading it; empty texts
  /// and texts without an engine have none.
  void TextStarted();
  /// Emitted on the GUI thread once per Speak call whose text has ended (spoken, silent or
  /// failed), in the order of the calls.
  void TextEnded();

 private:
  QThread* m_thread;
  // Lives on m_thread; every call into it is posted there, which keeps the texts in order.
  SpeechWorker* m_worker;
};

}  // namespace media
