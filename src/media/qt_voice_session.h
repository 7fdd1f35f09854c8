#pragma once

#include <QObject>
#include <memory>

#include "media/voice_session.h"

class QTextToSpeech;

namespace media {

/// A session on Qt TextToSpeech: one new QTextToSpeech of the default engine per text
/// (speech-dispatcher on Linux desktops, SAPI on Windows), with the voice, rate and volume the
/// user chose for the system; the host sets none of them.
class QtVoiceSession final : public VoiceSession {
 public:
  /// A session ready to speak, or nullptr when no engine is installed or it cannot be reached.
  /// Connecting may take a while (speech-dispatcher lists every voice), so call it off the GUI
  /// thread.
  static std::unique_ptr<VoiceSession> Create();

  ~QtVoiceSession() override;
  void Start(const QString& text, std::function<void()> ended) override;

 private:
  explicit QtVoiceSession(std::unique_ptr<QTextToSpeech> engine);
  void End();

  std::unique_ptr<QTextToSpeech> m_engine;
  // Receives the engine's reports, and is the context `ended` is posted to, so that nothing
  // of this session runs after it is gone.
  QObject m_context;
  std::function<void()> m_ended;
  bool m_said = false;
  bool m_began = false;
  bool m_done = false;
};

}  // namespace media
