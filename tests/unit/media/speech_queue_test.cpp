/*
 * Tests that SpeechQueue reads texts one at a time, each through its own session from a factory.
 * Empty or unspeakable texts end without sound, a hung session is silenced at its time limit,
 * texts past the waiting limit are dropped, and destruction reports nothing. FakeEngine makes
 * sessions that log their start and destruction and keep the end callback for the test to fire.
 * FakeDeadlines keeps every deadline so a test can fire or inspect it. The queue's started and
 * ended callbacks write to the same log, so tests check the full order of events.
 */
#include "media/speech_queue.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "qstring_printer.h"

namespace media {
namespace {

// A speech engine that writes down what happens to its sessions, in order, and lets the test
// end them.
class FakeEngine {
 public:
  // kSpeaks waits for EndCurrent. kFailsAtOnce calls the end callback inside Start. kMissing makes
  // the factory return null.
  enum class Mode { kSpeaks, kFailsAtOnce, kMissing };

  class Session final : public VoiceSession {
   public:
    Session(FakeEngine* engine, int id) : m_engine(engine), m_id(id) {}
    // Clearing m_live is what lets the factory detect overlap and lets loops over EndCurrent stop
    // once no session is left.
    ~Session() override {
      m_engine->Log("destroy " + std::to_string(m_id));
      m_engine->m_live = nullptr;
    }
    void Start(const QString& text, std::function<void()> ended) override {
      m_engine->Log("start " + std::to_string(m_id) + " " + text.toStdString());
      m_ended = std::move(ended);
      // The end is reported before Start returns, so the queue must cope with a session ending
      // inside its own start.
      if (m_engine->m_mode == Mode::kFailsAtOnce) m_ended();
    }
    FakeEngine* m_engine;
    int m_id;
    std::function<void()> m_ended;
  };

  VoiceSessionFactory factory() {
    return [this]() -> std::unique_ptr<VoiceSession> {
      if (m_mode == Mode::kMissing) return nullptr;
      // A new session made while the previous one is still alive is logged as OVERLAP, which the
      // silence test forbids.
      if (m_live) Log("OVERLAP");
      // Session ids start at 1 and rise by one per session made, so the log shows which session
      // each line belongs to.
      auto session = std::make_unique<Session>(this, ++m_made);
      m_live = session.get();
      return session;
    };
  }

  /// Ends the live session as the engine would once its text has been spoken.
  void EndCurrent() {
    ASSERT_NE(m_live, nullptr);
    // The callback is copied because it destroys the session, and with it m_ended, while it runs.
    auto ended = m_live->m_ended;  // the session dies inside the call
    ended();
  }

  void Log(const std::string& line) { m_log.push_back(line); }

  Mode m_mode = Mode::kSpeaks;
  Session* m_live = nullptr;
  int m_made = 0;
  std::vector<std::string> m_log;
};

// Deadlines that fall due only when the test says so.
class FakeDeadlines {
 public:
  // ms is the time limit the queue asked for. alive turns false once the queue drops its handle.
  struct Entry {
    int ms;
    std::function<void()> expired;
    bool alive = true;
  };
  class Handle final : public Deadline {
   public:
    explicit Handle(Entry* entry) : m_entry(entry) {}
    // Only marks the entry dead. The entry stays in m_entries so a test can still read it after
    // the queue lets go.
    ~Handle() override { m_entry->alive = false; }
    Entry* m_entry;
  };

  DeadlineFactory factory() {
    return [this](int ms, std::function<void()> expired) -> std::unique_ptr<Deadline> {
      // Entries are held by unique_ptr so the pointer given to Handle stays valid as the vector
      // grows.
      m_entries.push_back(std::make_unique<Entry>(Entry{ms, std::move(expired)}));
      return std::make_unique<Handle>(m_entries.back().get());
    };
  }
  Entry* Last() { return m_entries.empty() ? nullptr : m_entries.back().get(); }

  std::vector<std::unique_ptr<Entry>> m_entries;
};

class SpeechQueueTest : public ::testing::Test {
 protected:
  SpeechQueueTest() {
    m_queue.OnTextStarted = [this] { m_engine.Log("started"); };
    m_queue.OnTextEnded = [this] { m_engine.Log("ended"); };
  }
  FakeEngine m_engine;
  FakeDeadlines m_deadlines;
  // The time limit is 1000 ms plus 10 ms per character; e.g. "twelve units" has 12 characters and
  // gets 1000 + 10 × 12 = 1120 ms.
  SpeechQueue m_queue{m_engine.factory(), m_deadlines.factory(), {1000, 10}};
};

using Log = std::vector<std::string>;

TEST_F(SpeechQueueTest, ReadsTextsInOrderEachWithItsOwnSessionNeverTwoAtOnce) {
  m_queue.Add(QStringLiteral("one"));
  m_queue.Add(QStringLiteral("two"));
  m_queue.Add(QStringLiteral("three"));
  // Only the first text starts; the other two wait without sessions.
  EXPECT_EQ(m_engine.m_log, Log({"started", "start 1 one"}));
  m_engine.EndCurrent();
  m_engine.EndCurrent();
  // After two ends the third text is still speaking, so the queue stays busy.
  EXPECT_TRUE(m_queue.Busy());
  m_engine.EndCurrent();
  EXPECT_FALSE(m_queue.Busy());
  // The next session is made only after the previous one ended and was destroyed.
  EXPECT_EQ(m_engine.m_log,
            Log({"started", "start 1 one", "destroy 1", "ended", "started", "start 2 two",
                 "destroy 2", "ended", "started", "start 3 three", "destroy 3", "ended"}));
}

// The empty text is ended only in its turn after "one", with no session made for it.
TEST_F(SpeechQueueTest, EmptyTextEndsInItsTurnWithoutASession) {
  m_queue.Add(QStringLiteral("one"));
  m_queue.Add(QString());
  m_queue.Add(QStringLiteral("two"));
  m_engine.EndCurrent();
  m_engine.EndCurrent();
  EXPECT_EQ(m_engine.m_log, Log({"started", "start 1 one", "destroy 1", "ended", "ended", "started",
                                 "start 2 two", "destroy 2", "ended"}));
}

// In all three cases every text ends inside Add, no session is left alive and none overlaps.
TEST(SpeechQueueSilence, EveryTextEndsSilentlyWhenNoEngineCanSpeak) {
  struct Case {
    const char* name;
    FakeEngine::Mode mode;
    bool no_factory;
  };
  for (const Case& c : {Case{"engine missing", FakeEngine::Mode::kMissing, false},
                        Case{"no factory at all", FakeEngine::Mode::kSpeaks, true},
                        Case{"engine fails at once", FakeEngine::Mode::kFailsAtOnce, false}}) {
    SCOPED_TRACE(c.name);
    FakeEngine engine;
    engine.m_mode = c.mode;
    FakeDeadlines deadlines;
    // A default-constructed VoiceSessionFactory stands for having no factory at all.
    SpeechQueue queue(c.no_factory ? VoiceSessionFactory() : engine.factory(), deadlines.factory());
    int ended = 0;
    queue.OnTextEnded = [&] { ++ended; };
    for (const char* text : {"one", "", "two"}) queue.Add(QString::fromUtf8(text));
    EXPECT_EQ(ended, 3);
    EXPECT_FALSE(queue.Busy());
    EXPECT_EQ(engine.m_live, nullptr);
    for (const auto& line : engine.m_log) EXPECT_NE(line, "OVERLAP");
  }
}

TEST_F(SpeechQueueTest, HungSessionIsSilencedAtItsTimeLimitAndTheNextTextFollows) {
  m_queue.Add(QStringLiteral("twelve units"));
  m_queue.Add(QStringLiteral("next"));
  // Only one deadline exists so far, the one for the first session.
  FakeDeadlines::Entry* limit = m_deadlines.Last();
  ASSERT_NE(limit, nullptr);
  EXPECT_EQ(limit->ms, 1000 + 10 * 12);
  auto late_end = m_engine.m_live->m_ended;
  // Firing the limit destroys the hung session and its deadline, then starts the next text.
  limit->expired();
  EXPECT_FALSE(limit->alive);
  // The hung engine's own end report, arriving late, must not end the next text.
  late_end();
  EXPECT_EQ(m_engine.m_log, Log({"started", "start 1 twelve units", "destroy 1", "ended", "started",
                                 "start 2 next"}));
  ASSERT_NE(m_engine.m_live, nullptr);
  m_engine.EndCurrent();
  // A normal end drops the second session's deadline as well.
  EXPECT_FALSE(m_deadlines.Last()->alive);
  EXPECT_FALSE(m_queue.Busy());
}

TEST_F(SpeechQueueTest, FloodBeyondTheWaitingLimitIsDropped) {
  m_queue.Add(QStringLiteral("speaking"));
  // One text is speaking and kMaxWaiting + 5 more are added, so the last 5 cannot wait.
  for (std::size_t i = 0; i < SpeechQueue::kMaxWaiting + 5; ++i) m_queue.Add(QStringLiteral("x"));
  int ended = 0;
  // The counter is set only after every Add, so it counts only texts that were actually kept and
  // spoken.
  m_queue.OnTextEnded = [&] { ++ended; };
  while (m_engine.m_live) m_engine.EndCurrent();
  // The speaking text plus the kMaxWaiting texts that fit in the queue.
  EXPECT_EQ(ended, static_cast<int>(SpeechQueue::kMaxWaiting) + 1);
}

TEST(SpeechQueueShutdown, DestroyingTheQueueSilencesTheSessionAndReportsNothing) {
  FakeEngine engine;
  FakeDeadlines deadlines;
  int ended = 0;
  {
    SpeechQueue queue(engine.factory(), deadlines.factory());
    queue.OnTextEnded = [&] { ++ended; };
    queue.Add(QStringLiteral("one"));
    queue.Add(QStringLiteral("two"));
  }
  // No "started" line appears because the queue's OnTextStarted is never set, and "two" never gets
  // a session.
  EXPECT_EQ(engine.m_log, Log({"start 1 one", "destroy 1"}));
  EXPECT_EQ(ended, 0);
  EXPECT_FALSE(deadlines.Last()->alive);
}

}  // namespace
}  // namespace media
