// The speech of the movie's "speech" command, on the real engine (Qt TextToSpeech with
// speech-dispatcher and espeak-ng) and a real sound server: with-sound.sh gives each run a
// PulseAudio of its own whose null sink is recorded here.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <memory>

#include "media/qt_speech.h"
#include "qstring_printer.h"
#include "sound_recorder.h"
#include "wait.h"

namespace {

using test::Recorder;

// A QtSpeech, with what it reported: "S" when a text's voice started, "E" when a text ended.
struct Speaker {
  Speaker() {
    QObject::connect(&speech, &media::QtSpeech::TextStarted, [this] { events += 'S'; });
    QObject::connect(&speech, &media::QtSpeech::TextEnded, [this] {
      events += 'E';
      ++ended;
    });
  }
  bool WaitEnded(int count, int timeoutMs) {
    return test::WaitUntil([&] { return ended >= count; }, timeoutMs);
  }
  media::QtSpeech speech;
  QString events;
  int ended = 0;
};

struct Heard {
  double seconds;
  QString events;
};

// Speaks `texts` in a row and returns the seconds of sound they made.
Heard Speak(const QStringList& texts) {
  Recorder recorder;
  Speaker speaker;
  for (const QString& text : texts) speaker.speech.Speak(text);
  EXPECT_TRUE(speaker.WaitEnded(texts.size(), 20000)) << texts.join(' ');
  recorder.RecordFor(0.3);  // the tail still on its way through the server
  recorder.Stop();
  return {recorder.SoundSeconds(), speaker.events};
}

QList<QtMsgType> g_messages;

void Collect(QtMsgType type, const QMessageLogContext&, const QString& message) {
  if (type != QtDebugMsg && type != QtInfoMsg) g_messages.append(type);
  fprintf(stderr, "%s\n", qPrintable(message));
}

// Set in a child run of this test binary whose Qt finds no plugins at all.
constexpr char kNoPlugins[] = "VORN_TEST_NO_PLUGINS";

// Three texts, one of them empty, end at once: no sound, no message, no hang.
void ExpectSilentEnd() {
  g_messages.clear();
  const QtMessageHandler previous = qInstallMessageHandler(Collect);
  {
    Recorder recorder;
    Speaker speaker;
    QElapsedTimer clock;
    clock.start();
    speaker.speech.Speak(QStringLiteral("You should not hear this"));
    speaker.speech.Speak(QString());
    speaker.speech.Speak(QStringLiteral("Nor this"));
    EXPECT_TRUE(speaker.WaitEnded(3, 5000));
    EXPECT_EQ(speaker.events, QStringLiteral("EEE"));
    EXPECT_LT(clock.elapsed(), 5000);
    recorder.RecordFor(0.3);
    recorder.Stop();
    EXPECT_EQ(recorder.SoundSeconds(), 0.0);
  }
  qInstallMessageHandler(previous);
  EXPECT_TRUE(g_messages.isEmpty()) << "the missing engine must not be reported";
}

TEST(Speech, WithoutAnEngineEveryTextEndsAtOnceInSilence) {
  if (qEnvironmentVariableIsSet(kNoPlugins)) {
    QTemporaryDir noPlugins;
    QCoreApplication::setLibraryPaths({noPlugins.path()});
    return ExpectSilentEnd();
  }
  {
    SCOPED_TRACE("no speech plugin installed");
    // Qt looks for plugins once per process, so this case runs in a process of its own.
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(kNoPlugins), QStringLiteral("1"));
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(
        QCoreApplication::applicationFilePath(),
        {QStringLiteral("--gtest_filter=%1.%2")
             .arg(QString::fromUtf8(test->test_suite_name()), QString::fromUtf8(test->name()))});
    ASSERT_TRUE(child.waitForFinished(20000));
    const QString output = QString::fromUtf8(child.readAll());
    EXPECT_EQ(child.exitCode(), 0) << output;
    EXPECT_TRUE(output.contains(QStringLiteral("[  PASSED  ] 1 test"))) << output;
  }
  {
    SCOPED_TRACE("speech-dispatcher not reachable");
    QTemporaryDir empty;
    qputenv("SPEECHD_ADDRESS",
            "unix_socket:" + empty.filePath(QStringLiteral("none.sock")).toUtf8());
    ExpectSilentEnd();
    qunsetenv("SPEECHD_ADDRESS");
  }
}

// Opening the engine takes seconds; none of them may be taken from the GUI thread.
TEST(Speech, ATextIsHeardWhileTheGuiThreadGoesOn) {
  Recorder recorder;
  Speaker speaker;
  QElapsedTimer clock;
  clock.start();
  qint64 last = 0;
  qint64 longestPause = 0;
  QTimer beat;
  QObject::connect(&beat, &QTimer::timeout, [&] {
    longestPause = std::max(longestPause, clock.elapsed() - last);
    last = clock.elapsed();
  });
  beat.start(20);
  speaker.speech.Speak(QStringLiteral("The quick brown fox jumps over the lazy dog"));
  EXPECT_LT(clock.elapsed(), 100);
  ASSERT_TRUE(speaker.WaitEnded(1, 20000));
  recorder.RecordFor(0.3);
  recorder.Stop();
  EXPECT_GT(recorder.SoundSeconds(), 1.0);
  EXPECT_EQ(speaker.events, QStringLiteral("SE"));
  EXPECT_LT(longestPause, 1000);
}

TEST(Speech, AnEmptyTextIsNotHeard) {
  const Heard heard = Speak({QString()});
  EXPECT_EQ(heard.seconds, 0.0);
  EXPECT_EQ(heard.events, QStringLiteral("E"));
}

// Were the two texts spoken over each other, the sound would last about as long as one of
// them; were the first cut short by the second, or by an end seen too early, it would be
// short too. speech-dispatcher queues texts of its own accord, so the reports show that the
// second voice object was only made after the first had ended. One text twice keeps the test
// short.
TEST(Speech, TwoTextsInARowAreSpokenOneAfterTheOtherInFull) {
  const QString text = QStringLiteral("One two three four.");
  const Heard once = Speak({text});
  ASSERT_GT(once.seconds, 0.5);
  const Heard twice = Speak({text, text});
  // Overlap makes it about as long as once, a cut shorter; the same text spoken again can run a
  // little longer or, on a busy machine, a little shorter (1.71 times once was seen).
  EXPECT_GE(twice.seconds, 1.6 * once.seconds);
  EXPECT_LE(twice.seconds, 2.5 * once.seconds);
  EXPECT_EQ(twice.events, QStringLiteral("SESE"));
}

TEST(Speech, DestroyingTheSpeechSilencesItAtOnce) {
  Recorder recorder;
  auto speaker = std::make_unique<Speaker>();
  speaker->speech.Speak(QStringLiteral(
      "This is a long text, and it would take a good while to read it to its end, far longer "
      "than the moment this test waits before it closes the speech."));
  ASSERT_TRUE(test::WaitUntil([&] { return recorder.SoundSeconds() > 0.5; }, 15000));
  QElapsedTimer clock;
  clock.start();
  speaker.reset();
  EXPECT_LT(clock.elapsed(), 3000);
  const double closedAt = recorder.Length();
  recorder.RecordFor(1.5);
  recorder.Stop();
  EXPECT_LT(recorder.SoundSeconds(closedAt + 0.5), 0.1);
}

}  // namespace
