// Call costs of the Flash object on the real engine with the probe movie, in a real window.
//   flash_bench [RESULT_FILE]
// Writes one JSON object (read by bench/report.py) to RESULT_FILE, else to stdout; a file keeps
// it apart from whatever the engine prints. Progress goes to stderr.
//
// Figure numbers are those of the table bench/run.sh prints. Every figure is taken on the GUI
// thread's event loop, which waits for events rather than sleeping between polls, so the
// numbers hold what the host pays and nothing the harness adds.
#include <QApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <QWidget>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "bridge/tshockwaveflashex.h"
#include "event_loop.h"
#include "platform/flash/engine_manifest.h"
#include "platform/flash/engine_setup.h"
#include "platform/flash/ruffle_flash_object.h"

namespace {

using bridge::TShockwaveFlashEx;
using flash::RuffleFlashObject;

constexpr int kCalls = 2000;
constexpr int kWarmUpCalls = 200;
constexpr int kThroughputRuns = 3;
constexpr int kMovieCallRuns = 5;
constexpr int kInPageBatches = 50;
constexpr int kInPageBatchSize = 200;
constexpr int kStartTimeoutMs = 30000;
constexpr int kStepTimeoutMs = 120000;
constexpr char kReturnedText[] = "bench";
constexpr char kNoopFunction[] = "benchNoop";

QString Invoke(const QString& name, const QString& argumentsXml) {
  return "<invoke name=\"" + name + "\" returntype=\"xml\"><arguments>" + argumentsXml +
         "</arguments></invoke>";
}

QString StringNode(const QString& text) { return "<string>" + text + "</string>"; }

struct Stats {
  double median = 0;
  double p99 = 0;
};

// Nearest-rank percentiles: with 2,000 samples p99 is the 1,980th, a real sample, not a blend.
double Percentile(std::vector<double> samples, double fraction) {
  if (samples.empty()) return 0;
  std::sort(samples.begin(), samples.end());
  const auto rank = std::clamp<size_t>(
      static_cast<size_t>(std::ceil(fraction * double(samples.size()))), 1, samples.size());
  return samples[rank - 1];
}

Stats Summarize(const std::vector<double>& samples) {
  return {Percentile(samples, 0.5), Percentile(samples, 0.99)};
}

QJsonObject ToJson(const Stats& stats) {
  return QJsonObject{{"median", stats.median}, {"p99", stats.p99}};
}

double MicrosSince(const QElapsedTimer& timer) { return double(timer.nsecsElapsed()) / 1000.0; }

void Progress(const char* what) { std::fprintf(stderr, "flash_bench: %s\n", what); }

class FlashBench {
 public:
  FlashBench() {
    m_window.resize(1366, 768);
    m_flash = new RuffleFlashObject(&m_window, flash::EngineFolder());
    m_ex = std::make_unique<TShockwaveFlashEx>(*m_flash);
    m_ex->OnFlashCall = [this](const QString& request) {
      if (request.startsWith("<invoke name=\"probeReady\"")) m_ready = true;
    };
    m_page = qobject_cast<QWebEngineView*>(m_flash->view())->page();
  }

  // Plays the movie the way the program does and waits until its callbacks exist.
  bool Start(const QString& moviePath) {
    m_flash->setScaleMode(3);
    m_flash->setGeometry(QRect(0, 0, 1366, 768));
    m_flash->setMovie(moviePath);
    m_window.show();
    if (!RunUntil([this] { return m_ready; }, kStartTimeoutMs)) return false;
    // From here on the host's handler does nothing, as figure 3 needs.
    m_ex->OnFlashCall = nullptr;
    return true;
  }

  // JIT, caches and the page's first frames settle before anything is counted.
  bool WarmUp() {
    return RoundTrips(kWarmUpCalls).has_value() && BareRunJavaScript(kWarmUpCalls).has_value() &&
           MovieCallMicros(kWarmUpCalls).has_value() && BarePromptMicros(kWarmUpCalls).has_value();
  }

  // Figure 1: each call starts from the completion of the one before.
  std::optional<std::vector<double>> RoundTrips(int count) {
    const QString request = Invoke("probeReturn", StringNode(kReturnedText));
    const QString expected = StringNode(kReturnedText);
    return OneAfterAnother(count, [&](std::function<void(bool)> done) {
      m_ex->CallFunction(request,
                         [done, &expected](const QString& reply) { done(reply == expected); });
    });
  }

  // Figure 2: all calls handed over at once; calls per second until the last completes.
  std::optional<double> Throughput(int count) {
    const QString request = Invoke("probeReturn", StringNode(kReturnedText));
    const QString expected = StringNode(kReturnedText);
    int completed = 0;
    bool failed = false;
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < count; ++i) {
      m_ex->CallFunction(request, [&](const QString& reply) {
        ++completed;
        if (reply != expected) failed = true;
      });
    }
    if (!RunUntil([&] { return completed == count; }, kStepTimeoutMs) || failed)
      return std::nullopt;
    return count / (double(timer.nsecsElapsed()) / 1e9);
  }

  // Figure 3: the movie times `count` calls to a host function whose handler does nothing.
  std::optional<double> MovieCallMicros(int count) {
    const QString request = Invoke("probeBench", StringNode(kNoopFunction) + "<number>" +
                                                     QString::number(count) + "</number>");
    std::optional<QString> reply;
    m_ex->CallFunction(request, [&](const QString& r) { reply = r; });
    if (!RunUntil([&] { return reply.has_value(); }, kStepTimeoutMs)) return std::nullopt;
    static const QRegularExpression kNumber("^<number>([0-9.eE+-]+)</number>$");
    const QRegularExpressionMatch match = kNumber.match(*reply);
    if (!match.hasMatch()) return std::nullopt;
    return match.captured(1).toDouble() * 1000.0 / count;
  }

  // Figure 3b: the page asks the host `count` times through the same synchronous mechanism the
  // movie's calls take, with nothing to carry and nothing for the host to do: the floor of
  // figure 3, timed in the page as the movie times figure 3.
  std::optional<double> BarePromptMicros(int count) {
    const QString script = QString(R"((() => {
      const t0 = performance.now();
      for (let i = 0; i < %1; ++i) window.prompt("bench", "");
      return (performance.now() - t0) * 1000 / %1;
    })())")
                               .arg(count);
    std::optional<double> micros;
    m_page->runJavaScript(script, [&](const QVariant& value) { micros = value.toDouble(); });
    if (!RunUntil([&] { return micros.has_value(); }, kStepTimeoutMs)) return std::nullopt;
    return micros;
  }

  // Figure 5: the page's own script calls the same callback, so no process boundary is
  // crossed. The page clock is coarse (0.1 ms here), hence batches: one figure per batch.
  std::optional<std::vector<double>> InPageMicros(int batches, int batchSize) {
    const QString script = QString(R"((() => {
      const perCall = [];
      for (let b = 0; b < %1; ++b) {
        const t0 = performance.now();
        for (let i = 0; i < %2; ++i)
          document.getElementById("player").ruffle().callExternalInterface("probeReturn", "x");
        perCall.push((performance.now() - t0) * 1000 / %2);
      }
      return JSON.stringify(perCall);
    })())")
                               .arg(batches)
                               .arg(batchSize);
    std::optional<QString> result;
    m_page->runJavaScript(script, [&](const QVariant& value) { result = value.toString(); });
    if (!RunUntil([&] { return result.has_value(); }, kStepTimeoutMs)) return std::nullopt;
    const QJsonArray values = QJsonDocument::fromJson(result->toUtf8()).array();
    if (values.size() != batches) return std::nullopt;
    std::vector<double> micros;
    for (const QJsonValue& v : values) micros.push_back(v.toDouble());
    return micros;
  }

  // Figure 6: one trip to the page's process and back, with nothing to do there.
  std::optional<std::vector<double>> BareRunJavaScript(int count) {
    return OneAfterAnother(count, [&](std::function<void(bool)> done) {
      m_page->runJavaScript("1", [done](const QVariant& value) { done(value.toInt() == 1); });
    });
  }

 private:
  // Runs `count` asynchronous steps, each started when the one before completed; the
  // microseconds each took, or nothing when one failed (`start` hands its `done` whether the
  // step gave what was expected) or the steps did not finish in time.
  std::optional<std::vector<double>> OneAfterAnother(
      int count, const std::function<void(std::function<void(bool)> done)>& start) {
    std::vector<double> micros;
    micros.reserve(count);
    bool failed = false;
    QElapsedTimer timer;
    std::function<void()> next = [&] {
      timer.start();
      start([&](bool ok) {
        micros.push_back(MicrosSince(timer));
        if (!ok) failed = true;
        if (!failed && int(micros.size()) < count) next();
      });
    };
    next();
    const bool finished =
        RunUntil([&] { return failed || int(micros.size()) == count; }, kStepTimeoutMs);
    if (!finished || failed) return std::nullopt;
    return micros;
  }

  QWidget m_window;
  RuffleFlashObject* m_flash = nullptr;     // owned by the window
  std::unique_ptr<TShockwaveFlashEx> m_ex;  // the host's side of every call: reads and writes XML
  QWebEnginePage* m_page = nullptr;
  bool m_ready = false;
};

template <typename T>
bool Check(const std::optional<T>& value, const char* what) {
  if (value) return true;
  std::fprintf(stderr, "flash_bench: %s failed or timed out\n", what);
  return false;
}

int Run(const QString& resultPath) {
  // A folder of its own, so no test script left beside the shared movie changes what it does.
  QTemporaryDir movieDir;
  const QString moviePath = movieDir.filePath("data");
  if (!movieDir.isValid() || !QFile::copy(VORN_PROBE_MOVIE, moviePath)) {
    std::fprintf(stderr, "flash_bench: cannot copy %s\n", VORN_PROBE_MOVIE);
    return 1;
  }
  FlashBench bench;
  if (!bench.Start(moviePath)) {
    std::fprintf(stderr, "flash_bench: the probe movie did not become ready\n");
    return 1;
  }
  Progress("movie ready; warming up");
  if (!bench.WarmUp()) {
    std::fprintf(stderr, "flash_bench: warm-up calls failed\n");
    return 1;
  }

  Progress("bare runJavaScript");
  const auto bare = bench.BareRunJavaScript(kCalls);
  if (!Check(bare, "bare runJavaScript")) return 1;

  Progress("round trips");
  const auto roundTrips = bench.RoundTrips(kCalls);
  if (!Check(roundTrips, "round trips")) return 1;

  Progress("in-page calls");
  const auto inPage = bench.InPageMicros(kInPageBatches, kInPageBatchSize);
  if (!Check(inPage, "in-page calls")) return 1;

  Progress("throughput");
  std::vector<double> throughput;
  for (int run = 0; run < kThroughputRuns; ++run) {
    const auto callsPerSecond = bench.Throughput(kCalls);
    if (!Check(callsPerSecond, "throughput")) return 1;
    throughput.push_back(*callsPerSecond);
  }

  Progress("movie -> host calls and bare prompts");
  std::vector<double> movieCalls;
  std::vector<double> barePrompts;
  for (int run = 0; run < kMovieCallRuns; ++run) {
    const auto micros = bench.MovieCallMicros(kCalls);
    if (!Check(micros, "movie -> host calls")) return 1;
    movieCalls.push_back(*micros);
    const auto bareMicros = bench.BarePromptMicros(kCalls);
    if (!Check(bareMicros, "bare prompts")) return 1;
    barePrompts.push_back(*bareMicros);
  }

  auto range = [](const std::vector<double>& v) {
    const auto [lo, hi] = std::minmax_element(v.begin(), v.end());
    return QJsonArray{*lo, *hi};
  };
  const QJsonObject out{
      {"calls", kCalls},
      {"roundTripUs", ToJson(Summarize(*roundTrips))},
      {"throughputCallsPerS", Percentile(throughput, 0.5)},
      {"throughputRange", range(throughput)},
      {"throughputRuns", kThroughputRuns},
      {"movieCallUs", Percentile(movieCalls, 0.5)},
      {"movieCallRange", range(movieCalls)},
      {"movieCallRuns", kMovieCallRuns},
      {"barePromptUs", Percentile(barePrompts, 0.5)},
      {"barePromptRange", range(barePrompts)},
      {"inPageUs", ToJson(Summarize(*inPage))},
      {"inPageBatches", kInPageBatches},
      {"inPageBatchSize", kInPageBatchSize},
      {"bareRunJavaScriptUs", ToJson(Summarize(*bare))},
  };
  const QByteArray json = QJsonDocument(out).toJson(QJsonDocument::Compact) + '\n';
  if (resultPath.isEmpty()) {
    std::fputs(json.constData(), stdout);
    return 0;
  }
  QFile result(resultPath);
  if (!result.open(QIODevice::WriteOnly | QIODevice::Truncate) || result.write(json) < 0) {
    std::fprintf(stderr, "flash_bench: cannot write %s\n", qPrintable(resultPath));
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  flash::PrepareEngineProcess();
  QApplication app(argc, argv);
  return Run(QCoreApplication::arguments().value(1));
}
