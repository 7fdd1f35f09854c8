#include "media/qt_voice_session.h"

#include <QTextToSpeech>
#include <utility>

namespace media {

std::unique_ptr<VoiceSession> QtVoiceSession::Create() {
  if (QTextToSpeech::availableEngines().isEmpty()) return nullptr;
  auto engine = std::make_unique<QTextToSpeech>();
  if (engine->state() == QTextToSpeech::Error) return nullptr;
  return std::unique_ptr<VoiceSession>(new QtVoiceSession(std::move(engine)));
}

QtVoiceSession::QtVoiceSession(std::unique_ptr<QTextToSpeech> engine)
    : m_engine(std::move(engine)) {
  // speech-dispatcher reports from a thread of its own, so these arrive queued and in order;
  // the state argument, not state(), tells which report this is: by the time a short text's
  // Speaking arrives, the engine may already be Ready again.
  QObject::connect(
      m_engine.get(), &QTextToSpeech::stateChanged, &m_context, [this](QTextToSpeech::State state) {
        if (state == QTextToSpeech::Speaking) m_began = true;
        if (state == QTextToSpeech::Error || (state == QTextToSpeech::Ready && m_began)) {
          End();
        }
      });
}

QtVoiceSession::~QtVoiceSession() {
  QObject::disconnect(m_engine.get(), nullptr, &m_context, nullptr);
  // The engine's state may still read Ready while its first words play, so a session cut
  // short (shutdown, or a hung engine) stops whatever it started.
  if (m_said && !m_done) m_engine->stop(QTextToSpeech::BoundaryHint::Immediate);
}

void QtVoiceSession::Start(const QString& text, std::function<void()> ended) {
  m_ended = std::move(ended);
  m_said = true;
  m_engine->say(text);
  if (m_engine->state() == QTextToSpeech::Error) End();
}

// Posted rather than called: the queue destroys this session inside `ended`, which must not
// happen while the engine is still inside the call that reported.
void QtVoiceSession::End() {
  if (m_done) return;
  m_done = true;
  QMetaObject::invokeMethod(
      &m_context,
      [ended = m_ended] {
        if (ended) ended();
      },
      Qt::QueuedConnection);
}

}  // namespace media
