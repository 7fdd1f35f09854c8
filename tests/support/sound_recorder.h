#pragma once

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <cmath>

#include "wait.h"

// What a sound server of the test's own plays (tests/e2e/with-sound.sh), recorded.
namespace test {

inline constexpr int kRate = 22050;
inline constexpr int kFrame = kRate / 50;  // 20 ms

// Records what the sound server plays, as 16-bit mono samples in a file.
class Recorder {
 public:
  Recorder() {
    m_parec.setStandardOutputFile(m_dir.filePath(QStringLiteral("sound.raw")));
    m_parec.start(QStringLiteral("parec"),
                  {QStringLiteral("--device=@DEFAULT_MONITOR@"), QStringLiteral("--format=s16le"),
                   QStringLiteral("--rate=%1").arg(kRate), QStringLiteral("--channels=1"),
                   QStringLiteral("--raw"), QStringLiteral("--latency-msec=20")});
    EXPECT_TRUE(m_parec.waitForStarted(5000)) << m_parec.errorString();
    // The monitor delivers silence while nothing plays: data means the recording runs.
    EXPECT_TRUE(test::WaitUntil([this] { return Length() > 0.05; }, 5000));
  }
  ~Recorder() { Stop(); }

  void Stop() {
    if (m_parec.state() == QProcess::NotRunning) return;
    m_parec.terminate();
    m_parec.waitForFinished(5000);
  }

  /// Seconds of sound so far: 20 ms frames whose level is clearly above silence.
  double SoundSeconds(double fromSecond = 0) const {
    QFile file(m_dir.filePath(QStringLiteral("sound.raw")));
    if (!file.open(QIODevice::ReadOnly)) return 0;
    const QByteArray bytes = file.readAll();
    const auto* samples = reinterpret_cast<const qint16*>(bytes.constData());
    const qsizetype count = bytes.size() / 2;
    int loud = 0;
    for (qsizetype start = qsizetype(fromSecond * kRate); start + kFrame <= count;
         start += kFrame) {
      double sum = 0;
      for (int i = 0; i < kFrame; ++i) sum += double(samples[start + i]) * samples[start + i];
      if (std::sqrt(sum / kFrame) > 300) ++loud;
    }
    return loud * double(kFrame) / kRate;
  }

  /// Records on until the recording is `seconds` longer than now. Sound that was on its way
  /// through the server, or that should not come at all, would be in that stretch: the server's
  /// own stream marks the time, however slowly the test runs.
  void RecordFor(double seconds) {
    const double until = Length() + seconds;
    EXPECT_TRUE(test::WaitUntil([&] { return Length() >= until; }, 20000));
  }

  /// Seconds recorded so far.
  double Length() const {
    return QFileInfo(m_dir.filePath(QStringLiteral("sound.raw"))).size() / 2.0 / kRate;
  }

 private:
  QTemporaryDir m_dir;
  QProcess m_parec;
};

}  // namespace test
