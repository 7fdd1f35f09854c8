#pragma once

#include <QString>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>

#include "media/deadline.h"
#include "media/voice_session.h"

namespace media {

/// How long one text's session may take before it is taken as hung and silenced: a base plus a
/// share per UTF-16 unit, generous enough for the slowest speaking rate a user would choose.
struct SpeechTimeLimit {
  int base_ms = 10000;
  int per_unit_ms = 250;
};

/// Texts waiting to be read, read strictly one after another: the next text gets its own new
/// session only once the previous session has ended and is gone, so voices never overlap.
///
/// Speaking synchronously would freeze the window for the length of every text, and waiting
/// without freezing it would need a nested event loop, which the host never runs; so the
/// caller never waits and texts wait here instead, in the order they came. One thread only,
/// with an event loop.
class SpeechQueue {
 public:
  /// A flood of texts beyond this many waiting ones is dropped rather than read for hours.
  static constexpr std::size_t kMaxWaiting = 100;

  /// `sessions` gives nullptr when no engine can speak; then every text ends silently.
  SpeechQueue(VoiceSessionFactory sessions, DeadlineFactory deadlines, SpeechTimeLimit limit = {});
  /// Silences the current session and forgets the waiting texts, without reporting them.
  ~SpeechQueue();
  SpeechQueue(const SpeechQueue&) = delete;
  SpeechQueue& operator=(const SpeechQueue&) = delete;

  /// Queues `text`; it is read once every text before it has ended. An empty text ends in
  /// turn without a session; a text beyond kMaxWaiting is dropped without any report.
  void Add(const QString& text);

  /// Whether a text is being read or waiting.
  bool Busy() const { return m_current != nullptr || !m_waiting.empty(); }

  /// Called when a text's session is about to start reading it.
  std::function<void()> OnTextStarted;
  /// Called after each added text has ended (spoken, failed, silent or timed out) and its
  /// session is gone, in the order of Add. Not called for dropped texts.
  std::function<void()> OnTextEnded;

 private:
  void StartWaiting();
  void SessionEnded(std::uint64_t id);
  void ReportEnded();

  VoiceSessionFactory m_sessions;
  DeadlineFactory m_deadlines;
  SpeechTimeLimit m_limit;
  std::deque<QString> m_waiting;
  std::unique_ptr<VoiceSession> m_current;
  std::unique_ptr<Deadline> m_deadline;
  std::uint64_t m_current_id = 0;
  bool m_starting = false;
  bool m_ended_while_starting = false;
  bool m_running = false;
};

}  // namespace media
