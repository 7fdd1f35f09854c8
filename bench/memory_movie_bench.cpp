// A 2 MB movie played from memory beside the same movie played from its file, on the real
// engine in a real window, for a fresh control each time, once the control's engine page has
// loaded: the time from handing the movie to the player control (PlayStream, or the movie's
// file name) to the movie's first call, most of which is the engine starting; and the part
// where the two ways differ, the movie's load in the page from its request to its last byte,
// which runs beside the engine loading its own code and so varies with the machine's load.
// The two ways alternate, so that a slow spell of the machine does not fall on one way only.
// The target: from memory no slower than from the file.
//   memory_movie_bench [RUNS]     (default 5 of each)
// Prints one table; progress goes to stderr.
#include <QApplication>
#include <QBuffer>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <QWidget>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "bridge/tshockwaveflashex.h"
#include "event_loop.h"
#include "flashhost/engine/installed_engine_code_provider.h"
#include "flashhost/tcontentmanager.h"
#include "flashhost/tflashplayercontrol.h"
#include "platform/flash/engine_manifest.h"
#include "platform/flash/engine_setup.h"
#include "platform/flash/ruffle_flash_object.h"

namespace {

using flashhost::TFlashPlayerControl;

constexpr qsizetype kPaddingBytes = 2 << 20;
constexpr int kTimeoutMs = 60000;

void AppendU16(QByteArray& out, quint16 value) {
  out.append(char(value & 0xFF));
  out.append(char(value >> 8));
}

void AppendU32(QByteArray& out, quint32 value) {
  for (int shift = 0; shift < 32; shift += 8) out.append(char((value >> shift) & 0xFF));
}

quint32 ReadU32(const QByteArray& bytes, qsizetype at) {
  quint32 value = 0;
  for (int i = 3; i >= 0; --i) value = value << 8 | uchar(bytes[at + i]);
  return value;
}

// The probe movie made 2 MB larger by binary data no one uses, of random bytes, after its first
// tag (FileAttributes), written uncompressed: what the engine fetches is 2 MB either way.
std::optional<QByteArray> LargeMovie(const QByteArray& probe) {
  if (probe.size() < 8 || probe.mid(1, 2) != "WS") return std::nullopt;
  QByteArray body = probe.mid(8);
  if (probe[0] == 'C') {
    // qUncompress wants the length in front, big-endian.
    const quint32 length = ReadU32(probe, 4) - 8;
    QByteArray sized;
    for (int shift = 24; shift >= 0; shift -= 8) sized.append(char((length >> shift) & 0xFF));
    body = qUncompress(sized + body);
  } else if (probe[0] != 'F') {
    return std::nullopt;
  }
  if (body.isEmpty()) return std::nullopt;
  // The frame rectangle's size, then rate and count, then the first tag.
  const int rectBits = 5 + 4 * (uchar(body[0]) >> 3);
  qsizetype at = (rectBits + 7) / 8 + 4;
  const quint16 tag = quint16(uchar(body[at])) | quint16(uchar(body[at + 1])) << 8;
  at += 2;
  if ((tag & 0x3F) == 0x3F) {
    at += 4 + qsizetype(ReadU32(body, at));
  } else {
    at += tag & 0x3F;
  }
  QByteArray padding(kPaddingBytes, Qt::Uninitialized);
  QRandomGenerator generator(13);
  generator.fillRange(reinterpret_cast<quint32*>(padding.data()), padding.size() / 4);
  QByteArray binaryData;
  AppendU16(binaryData, (87 << 6) | 0x3F);  // DefineBinaryData, long form
  AppendU32(binaryData, quint32(2 + 4 + padding.size()));
  AppendU16(binaryData, 0xFFF0);  // a character id the movie does not use
  AppendU32(binaryData, 0);
  binaryData += padding;
  body.insert(at, binaryData);

  QByteArray movie("FWS");
  movie.append(probe[3]);
  AppendU32(movie, quint32(8 + body.size()));
  return movie + body;
}

struct Stats {
  double median = 0, min = 0, max = 0;
};

Stats Summarize(std::vector<double> samples) {
  std::sort(samples.begin(), samples.end());
  return {samples[samples.size() / 2], samples.front(), samples.back()};
}

// Runs `script` in the page and waits for its value.
std::optional<QVariant> RunInPage(QWebEnginePage& page, const QString& script) {
  std::optional<QVariant> result;
  page.runJavaScript(script, [&](const QVariant& value) { result = value; });
  if (!RunUntil([&] { return result.has_value(); }, kTimeoutMs)) return std::nullopt;
  return result;
}

// The page's loads through XMLHttpRequest, which carries every load of our scheme, timed from
// the request to its last byte: window.timedLoads, [url, ms] each.
constexpr char kTimeLoads[] = R"((() => {
  const open = XMLHttpRequest.prototype.open, send = XMLHttpRequest.prototype.send;
  window.timedLoads = [];
  XMLHttpRequest.prototype.open = function (method, url) {
    this.timedUrl = String(url);
    return open.apply(this, arguments);
  };
  XMLHttpRequest.prototype.send = function () {
    const start = performance.now();
    this.addEventListener("loadend", () => timedLoads.push([this.timedUrl, performance.now() - start]));
    return send.apply(this, arguments);
  };
  return true;
})())";

struct Run {
  double firstCallMs = 0;  // from handing the movie over to its first call
  double loadMs = 0;       // the movie's load in the page, from its request to its last byte
};

// One run: a fresh control in a window of its own, its engine page loaded, then the movie
// handed over by `play`, whose file name ends in `movieName`.
std::optional<Run> TimeRun(flashhost::TFlashOCXCodeProvider& provider, const QString& movieName,
                           const std::function<bool(TFlashPlayerControl&)>& play) {
  flashhost::TContentManager manager([] { return QDir::currentPath().toStdString(); });
  QWidget window;
  window.resize(1366, 768);
  auto* control = new TFlashPlayerControl(&window, provider, manager);
  control->resize(1366, 768);
  auto* engine = dynamic_cast<flash::RuffleFlashObject*>(control->FlashObject());
  if (!engine) return std::nullopt;
  QWebEnginePage& page = *qobject_cast<QWebEngineView*>(engine->view())->page();
  bridge::TShockwaveFlashEx ex(*engine);
  bool called = false;
  ex.OnFlashCall = [&](const QString&) { called = true; };
  bool pageLoaded = false;
  QObject::connect(&page, &QWebEnginePage::loadFinished, [&](bool ok) { pageLoaded = ok; });
  window.show();
  if (!RunUntil([&] { return pageLoaded; }, kTimeoutMs) || !RunInPage(page, kTimeLoads))
    return std::nullopt;

  QElapsedTimer timer;
  timer.start();
  if (!play(*control) || !RunUntil([&] { return called; }, kTimeoutMs)) return std::nullopt;
  Run run;
  run.firstCallMs = double(timer.nsecsElapsed()) / 1e6;
  const std::optional<QVariant> loads = RunInPage(page, "JSON.stringify(timedLoads)");
  if (!loads) return std::nullopt;
  for (const QJsonValue& load : QJsonDocument::fromJson(loads->toString().toUtf8()).array()) {
    if (load[0].toString().endsWith(movieName)) run.loadMs = load[1].toDouble();
  }
  return run.loadMs > 0 ? std::optional(run) : std::nullopt;
}

}  // namespace

int main(int argc, char** argv) {
  flash::PrepareEngineProcess();
  QApplication app(argc, argv);
  const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 5;

  QFile probe(VORN_PROBE_MOVIE);
  if (!probe.open(QIODevice::ReadOnly)) {
    std::fprintf(stderr, "memory_movie_bench: cannot read %s\n", VORN_PROBE_MOVIE);
    return 1;
  }
  const std::optional<QByteArray> movie = LargeMovie(probe.readAll());
  QTemporaryDir folder;
  QFile file(folder.filePath("data"));
  if (!movie || !folder.isValid() || !file.open(QIODevice::WriteOnly) ||
      file.write(*movie) != movie->size()) {
    std::fprintf(stderr, "memory_movie_bench: cannot make the large movie\n");
    return 1;
  }
  file.close();
  flashhost::InstalledEngineCodeProvider provider(flash::EngineFolder());
  if (!provider.IsReady()) {
    std::fprintf(stderr, "memory_movie_bench: no engine: %s\n",
                 qPrintable(provider.LoadError().message()));
    return 1;
  }

  const auto fromMemory = [&](TFlashPlayerControl& control) {
    QBuffer buffer(const_cast<QByteArray*>(&*movie));
    return buffer.open(QIODevice::ReadOnly) && control.PlayStream(buffer);
  };
  const auto fromFile = [&](TFlashPlayerControl& control) {
    control.PutMovie(file.fileName().toStdString());
    return true;
  };
  // One of each first, not counted: the engine's files come into the page cache.
  std::vector<double> memoryCalls, fileCalls, memoryLoads, fileLoads;
  for (int i = -1; i < runs; ++i) {
    std::fprintf(stderr, "memory_movie_bench: run %d of %d\n", i + 1, runs);
    const QString memoryName = QString::fromStdString(std::string(flashhost::kMemoryMovieFileName));
    const std::optional<Run> m = TimeRun(provider, memoryName, fromMemory);
    const std::optional<Run> f = TimeRun(provider, "/data", fromFile);
    if (!m || !f) {
      std::fprintf(stderr, "memory_movie_bench: the movie did not play in time\n");
      return 1;
    }
    if (i < 0) continue;
    memoryCalls.push_back(m->firstCallMs);
    fileCalls.push_back(f->firstCallMs);
    memoryLoads.push_back(m->loadMs);
    fileLoads.push_back(f->loadMs);
  }

  const auto row = [](const char* name, const std::vector<double>& samples) {
    const Stats s = Summarize(samples);
    std::printf("  %-34s %9.1f %9.1f %9.1f\n", name, s.median, s.min, s.max);
  };
  std::printf("Movie from memory: %.1f MB, %d runs each\n", double(movie->size()) / (1 << 20),
              runs);
  std::printf("  %-34s %9s %9s %9s\n", "", "median ms", "min ms", "max ms");
  row("to the first call, from memory", memoryCalls);
  row("to the first call, from the file", fileCalls);
  row("the movie's load, from memory", memoryLoads);
  row("the movie's load, from the file", fileLoads);
  std::printf(
      "  memory / file, medians: %.2f to the first call, %.2f the load (target: at most 1)\n",
      Summarize(memoryCalls).median / Summarize(fileCalls).median,
      Summarize(memoryLoads).median / Summarize(fileLoads).median);
  return 0;
}
