// The movie's requests through the main window's dispatch, beside their floors.
//   dispatch_bench [FOLDER] [Google Benchmark flags]
// FOLDER (default: a temporary folder) holds the data folder and should lie on the disk the
// saves live on: on a memory file system fsync costs nothing and the data figures say nothing.
//
//   data/...     a 2 KB save in the fast form, from the Flash object's call to the file
//                replaced on disk; beside it the same bytes replaced with plain C calls (with
//                and without the folder sync that makes the rename durable, as the save's
//                is), and a bare XML parse of the request text, which the fast form skips
//   speech/...   a general-form "speech" request up to the speak call, beside a bare XML parse
//                of the same text; the dispatch parses twice, the request and its document
//
// The window's surroundings are the unit tests' fakes: what is timed is the host's own work.
#include <benchmark/benchmark.h>

#include <pugixml.hpp>

#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/startup_values.h"
#include "app/tfrmmain.h"
#include "bridge/flash_request.h"
#include "fake_flash_object.h"
#include "fake_main_window.h"
#include "manual_clock.h"
#include "media/speech.h"
#include "storage/text_file.h"
#include "write_floor.h"

namespace {

constexpr qsizetype kDataRequestChars = 2048;

QString Command(const QString& escapedDocument) {
  return "<invoke name=\"command\" returntype=\"xml\"><arguments><string>" + escapedDocument +
         "</string></arguments></invoke>";
}

// A save as the movie sends it: an escaped document of items, LF line ends, now and then a
// character beyond ASCII, filled up to kDataRequestChars of request.
QString DataRequest() {
  const QString head = "&lt;data fileName=&quot;slot1&quot;&gt;\n";
  const QString tail = "&lt;/data&gt;";
  const qsizetype room = kDataRequestChars - Command(head + tail).size();
  QString items;
  for (int i = 0; items.size() < room; ++i) {
    items += QStringLiteral("&lt;item id=&quot;%1&quot; name=&quot;Caf\u00e9 %2&quot;/&gt;\n")
                 .arg(i)
                 .arg(i * 7919 % 1000);
  }
  items.truncate(room);
  return Command(head + items + tail);
}

const QString kSpeechRequest =
    Command("&lt;speech param=&quot;Welcome back, Anna! Three new levels are waiting.&quot;/&gt;");

class CountingSpeech final : public media::Speech {
 public:
  void Speak(const QString&) override { ++spoken; }
  long long spoken = 0;
};

// One main window on fakes, created once, with its save folder under `folder`.
struct Host {
  explicit Host(const QString& folder)
      : data(folder + "/dispatch_bench-XXXXXX"),
        form(app::MainWindowParts{.window = window,
                                  .flash = flash,
                                  .DXDraw1 = surface,
                                  .screen = screen,
                                  .shell = shell,
                                  .timers = clock.factory(),
                                  .speech = &speech,
                                  .executableFolder = data.path(),
                                  .dataFolder = data.path()},
             Startup()) {
    form.FormCreate();
  }

  static const app::StartupValues& Startup() {
    static const app::StartupValues values = [] {
      app::StartupValues v;
      v.gameFolderName = "Game";
      return v;
    }();
    return values;
  }

  QTemporaryDir data;
  test::FakeFormWindow window;
  test::FakeFlashObject flash;
  test::FakeDisplaySurface surface;
  test::FakeScreen screen;
  test::FakeShell shell;
  test::ManualClock clock;
  CountingSpeech speech;
  app::TfrmMain form;
};

Host* g_host = nullptr;

void DataDispatch(benchmark::State& state) {
  const QString request = DataRequest();
  for (auto _ : state) g_host->flash.PushFlashCall(request);
  QFile saved(g_host->form.state().saveFolder + "slot1");
  const auto expected = storage::TextFileBytes(*bridge::FastFormArgument(request));
  if (!saved.open(QIODevice::ReadOnly) || !expected || saved.readAll() != *expected)
    state.SkipWithError("the save on disk is not the request's argument");
  state.SetLabel(QStringLiteral("%1 chars, %2 bytes on disk")
                     .arg(request.size())
                     .arg(expected ? expected->size() : 0)
                     .toStdString());
}

void DataFloor(benchmark::State& state, bool syncFolder) {
  const QByteArray bytes = *storage::TextFileBytes(*bridge::FastFormArgument(DataRequest()));
  const QByteArray folder = QFile::encodeName(g_host->form.state().saveFolder);
  const int folderFd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  const bench::WriteFloor floor{folder + ".floor-tmp", folder + "floor", folderFd};
  for (auto _ : state) {
    if (!floor.Replace(bytes, syncFolder)) {
      state.SkipWithError("the plain write failed");
      break;
    }
  }
  ::close(folderFd);
}

void XmlParse(benchmark::State& state, const QString& request) {
  for (auto _ : state) {
    const QByteArray text = request.toUtf8();
    pugi::xml_document document;
    if (!document.load_buffer(text.constData(), static_cast<size_t>(text.size()))) {
      state.SkipWithError("not well-formed");
      break;
    }
    benchmark::DoNotOptimize(document);
  }
}

void SpeechDispatch(benchmark::State& state) {
  const long long before = g_host->speech.spoken;
  for (auto _ : state) g_host->flash.PushFlashCall(kSpeechRequest);
  if (g_host->speech.spoken - before != static_cast<long long>(state.iterations()))
    state.SkipWithError("not every request reached the speak call");
}

// The console table in the order the benchmarks were registered (interleaving finishes them in
// any order), then each dispatch against its floors.
class Reporter final : public benchmark::ConsoleReporter {
 public:
  using ConsoleReporter::ConsoleReporter;

  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.error_occurred) m_failed = true;
      m_runs[run.run_name.function_name].push_back(run);
    }
  }

  void Finalize() override {
    for (const std::string& name : m_order) {
      const auto it = m_runs.find(name);
      if (it != m_runs.end()) ConsoleReporter::ReportRuns(it->second);
    }
    std::printf("\nDispatch against its floors (real time):\n");
    Ratio("data/dispatch", "data/floor:write+fsync+rename+fsync(folder)",
          "data: dispatch / plain write + folder sync");
    Ratio("data/dispatch", "data/floor:write+fsync+rename", "data: dispatch / plain write");
    Ratio("speech/dispatch", "speech/xml_parse", "speech: dispatch / one XML parse");
    ConsoleReporter::Finalize();
  }

  // Real time throughout: a save mostly waits for the disk, which CPU time does not see.
  template <typename Function>
  void Add(const char* name, Function function) {
    benchmark::RegisterBenchmark(name, function)->Unit(benchmark::kMicrosecond)->UseRealTime();
    m_order.push_back(name);
  }

  bool failed() const { return m_failed; }

 private:
  // With repetitions their median stands for a benchmark, else its one run.
  std::optional<double> Microseconds(const std::string& name) const {
    const auto it = m_runs.find(name);
    if (it == m_runs.end()) return std::nullopt;
    std::optional<double> single;
    for (const Run& run : it->second) {
      if (run.error_occurred) return std::nullopt;
      if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median")
        return run.GetAdjustedRealTime();
      if (run.run_type == Run::RT_Iteration) single = run.GetAdjustedRealTime();
    }
    return single;
  }

  void Ratio(const char* name, const char* floor, const char* label) const {
    const std::optional<double> a = Microseconds(name);
    const std::optional<double> b = Microseconds(floor);
    if (!a || !b) return;
    std::printf("  %-44s %6.2fx  (%+.1f us)\n", label, *a / *b, *a - *b);
  }

  std::vector<std::string> m_order;
  std::map<std::string, std::vector<Run>> m_runs;
  bool m_failed = false;
};

}  // namespace

int main(int argc, char** argv) {
  // Repetitions in random order, so that a slow spell of the disk or a busy neighbour hits the
  // dispatch and its floors alike; flags given on the command line come later and win.
  std::vector<char*> args{argv[0]};
  char repetitions[] = "--benchmark_repetitions=9";
  char interleaving[] = "--benchmark_enable_random_interleaving=true";
  char minTime[] = "--benchmark_min_time=0.1";
  char aggregatesOnly[] = "--benchmark_report_aggregates_only=true";
  args.insert(args.end(), {repetitions, interleaving, minTime, aggregatesOnly});
  args.insert(args.end(), argv + 1, argv + argc);
  argc = static_cast<int>(args.size());
  argv = args.data();
  benchmark::Initialize(&argc, argv);
  QTemporaryDir temporary;
  const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : temporary.path();
  Host host(folder);
  if (!host.data.isValid()) {
    std::fprintf(stderr, "dispatch_bench: cannot make a folder in %s\n", qPrintable(folder));
    return 1;
  }
  g_host = &host;
  std::printf("Save folder: %s\n", qPrintable(host.form.state().saveFolder));

  Reporter reporter(::isatty(STDOUT_FILENO) ? Reporter::OO_Defaults : Reporter::OO_Tabular);
  const QString data = DataRequest();
  reporter.Add("data/dispatch", DataDispatch);
  reporter.Add("data/floor:write+fsync+rename", [](auto& state) { DataFloor(state, false); });
  reporter.Add("data/floor:write+fsync+rename+fsync(folder)",
               [](auto& state) { DataFloor(state, true); });
  reporter.Add("data/xml_parse", [&data](auto& state) { XmlParse(state, data); });
  reporter.Add("speech/dispatch", SpeechDispatch);
  reporter.Add("speech/xml_parse", [](auto& state) { XmlParse(state, kSpeechRequest); });

  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return reporter.failed() ? 1 : 0;
}
