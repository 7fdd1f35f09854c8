#include "media/speech_queue.h"

#include <algorithm>
#include <utility>

namespace media {

SpeechQueue::SpeechQueue(VoiceSessionFactory sessions, DeadlineFactory deadlines,
                         SpeechTimeLimit limit)
    : m_sessions(std::move(sessions)), m_deadlines(std::move(deadlines)), m_limit(limit) {}

SpeechQueue::~SpeechQueue() {
  OnTextStarted = nullptr;
  OnTextEnded = nullptr;
  m_waiting.clear();
  m_deadline.reset();
  m_current.reset();
}

void SpeechQueue::Add(const QString& text) {
  if (m_waiting.size() >= kMaxWaiting) return;
  m_waiting.push_back(text);
  StartWaiting();
}

// Runs until a session is speaking or nothing waits. Sessions that end before Start returns,
// and texts that need no session, are handled in this loop rather than by recursion, so a
// long run of them cannot deepen the stack; the flag keeps a handler that adds text from
// starting a second loop inside this one.
void SpeechQueue::StartWaiting() {
  if (m_running) return;
  m_running = true;
  while (!m_current && !m_waiting.empty()) {
    const QString text = std::move(m_waiting.front());
    m_waiting.pop_front();
    std::unique_ptr<VoiceSession> session;
    if (!text.isEmpty() && m_sessions) session = m_sessions();
    if (!session) {
      ReportEnded();
      continue;
    }
    m_current = std::move(session);
    const std::uint64_t id = ++m_current_id;
    m_starting = true;
    m_ended_while_starting = false;
    if (OnTextStarted) OnTextStarted();
    m_current->Start(text, [this, id] { SessionEnded(id); });
    m_starting = false;
    if (m_ended_while_starting) {
      m_current.reset();
      ReportEnded();
      continue;
    }
    if (m_deadlines) {
      const long long ms =
          m_limit.base_ms + static_cast<long long>(m_limit.per_unit_ms) * text.size();
      m_deadline = m_deadlines(static_cast<int>(std::min<long long>(ms, 1LL << 30)),
                               [this, id] { SessionEnded(id); });
    }
  }
  m_running = false;
}

void SpeechQueue::SessionEnded(std::uint64_t id) {
  // A late report of an earlier session, or a second one of this, changes nothing.
  if (!m_current || id != m_current_id) return;
  if (m_starting) {
    m_ended_while_starting = true;
    return;
  }
  m_deadline.reset();
  m_current.reset();
  ReportEnded();
  StartWaiting();
}

void SpeechQueue::ReportEnded() {
  if (OnTextEnded) OnTextEnded();
}

}  // namespace media
