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
//   size/...     what a hostile or broken movie may send, from 256 Ki to 16 Mi characters, and
//                the time each takes per Mi characters (2^20 UTF-16 units of request text):
//                  command:deep, command:attributes, command:plain   a general-form command
//                    whose document nests elements, holds attributes, or is plain elements
//                    and text, through the dispatch (refused beyond its limits)
//                  read:deep, read:attributes, read:plain   the same requests read with the
//                    limits lifted: the reader alone, at every size
//                  invoke:unclosed, invoke:ampersands, invoke:plain   a host call whose
//                    string holds "<string " or "&" over and over, or a large options text,
//                    read as CallFunction reads it
//                A time per Mi characters that stays flat as the size grows is linear.
//
// The window runs on the headless host, whose surroundings are fakes: what is timed is the host's
// own work.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <pugixml.hpp>
#include <string>
#include <vector>

#include "bridge/invoke/invoke_xml.h"
#include "bridge/movie_command.h"
#include "headless_host.h"
#include "storage/text_file.h"
#include "write_floor.h"

namespace {

constexpr qsizetype kDataRequestChars = 2048;

const QString kCommandHead = "<invoke name=\"command\" returntype=\"xml\"><arguments><string>";
const QString kCommandTail = "</string></arguments></invoke>";

QString Command(const QString& escapedDocument) {
  return kCommandHead + escapedDocument + kCommandTail;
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

test::HeadlessHost* g_host = nullptr;

void DataDispatch(benchmark::State& state) {
  const QString request = DataRequest();
  for (auto _ : state) g_host->flash.PushFlashCall(request);
  QFile saved(g_host->form().state().saveFolder + "slot1");
  const auto expected = storage::TextFileBytes(bridge::ReadMovieCommand(request).command.text);
  if (!saved.open(QIODevice::ReadOnly) || !expected || saved.readAll() != *expected)
    state.SkipWithError("the save on disk is not the request's argument");
  state.SetLabel(QStringLiteral("%1 chars, %2 bytes on disk")
                     .arg(request.size())
                     .arg(expected ? expected->size() : 0)
                     .toStdString());
}

void DataFloor(benchmark::State& state, bool syncFolder) {
  const QByteArray bytes =
      *storage::TextFileBytes(bridge::ReadMovieCommand(DataRequest()).command.text);
  const QByteArray folder = QFile::encodeName(g_host->form().state().saveFolder);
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
  QStringList& spoken = g_host->speech.spoken;
  spoken.clear();
  for (auto _ : state) g_host->flash.PushFlashCall(kSpeechRequest);
  if (spoken.size() != static_cast<qsizetype>(state.iterations()))
    state.SkipWithError("not every request reached the speak call");
  spoken.clear();
}

// ---------------------------------------------------------------------------------------------
// Requests by size

constexpr qsizetype kMi = qsizetype{1} << 20;
constexpr qsizetype kSizes[] = {kMi / 4, kMi, 4 * kMi, 16 * kMi};

// `head`, then `open` and `close` each as often as `chars` allows in all, then `tail`.
QString Nested(const QString& head, const QString& open, const QString& close, const QString& tail,
               qsizetype chars) {
  const qsizetype levels = (chars - head.size() - tail.size()) / (open.size() + close.size());
  return head + open.repeated(levels) + close.repeated(levels) + tail;
}

// `head`, then what `piece` makes of 0, 1, 2, ... while `chars` allows, then `tail`.
template <typename Piece>
QString Filled(const QString& head, Piece piece, const QString& tail, qsizetype chars) {
  QString body;
  const qsizetype room = chars - head.size() - tail.size();
  body.reserve(room);
  for (int i = 0;; ++i) {
    const QString next = piece(i);
    if (body.size() + next.size() > room) break;
    body += next;
  }
  return head + body + tail;
}

const QString kInvokeHead = "<invoke name=\"setOptions\"><arguments><string>";

QString DeepCommand(qsizetype chars) {
  return Nested(kCommandHead + "&lt;speech param=&quot;deep&quot;&gt;", "&lt;a&gt;", "&lt;/a&gt;",
                "&lt;/speech&gt;" + kCommandTail, chars);
}

QString WideCommand(qsizetype chars) {
  return Filled(
      kCommandHead + "&lt;speech param=&quot;wide&quot;",
      [](int i) { return QStringLiteral(" a%1=''").arg(i); }, "/&gt;" + kCommandTail, chars);
}

QString PlainCommand(qsizetype chars) {
  return Filled(
      kCommandHead + "&lt;speech param=&quot;plain&quot;&gt;",
      [](int i) {
        return QStringLiteral(
                   "&lt;p&gt;Line %1 of a long text, with &amp;amp; in it."
                   "&lt;/p&gt;\n")
            .arg(i);
      },
      "&lt;/speech&gt;" + kCommandTail, chars);
}

QString UnclosedInvoke(qsizetype chars) {
  return Filled(
      kInvokeHead, [](int) { return QStringLiteral("<string "); }, "</string></arguments></invoke>",
      chars);
}

QString AmpersandInvoke(qsizetype chars) {
  return Filled(
      kInvokeHead, [](int) { return QStringLiteral("&"); }, "</string></arguments></invoke>",
      chars);
}

QString PlainInvoke(qsizetype chars) {
  return Filled(
      kInvokeHead + "<data>",
      [](int i) {
        return QStringLiteral("<item id=\"%1\" name=\"Caf\u00e9 &amp; %2\"/>\r\n")
            .arg(i)
            .arg(i * 7919 % 1000);
      },
      "</data></string></arguments></invoke>", chars);
}

// Refused commands leave a line on standard error each; a million of them say nothing here.
class QuietStandardError {
 public:
  QuietStandardError() : m_saved(::dup(STDERR_FILENO)) {
    const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    ::dup2(null, STDERR_FILENO);
    ::close(null);
  }
  ~QuietStandardError() {
    ::dup2(m_saved, STDERR_FILENO);
    ::close(m_saved);
  }
  QuietStandardError(const QuietStandardError&) = delete;
  QuietStandardError& operator=(const QuietStandardError&) = delete;

 private:
  int m_saved;
};

void SizedDispatch(benchmark::State& state, const QString& request) {
  QStringList& spoken = g_host->speech.spoken;
  spoken.clear();
  {
    const QuietStandardError quiet;
    for (auto _ : state) g_host->flash.PushFlashCall(request);
  }
  state.SetLabel(spoken.isEmpty() ? "refused" : "spoken");
  spoken.clear();
}

void SizedRead(benchmark::State& state, const QString& request) {
  constexpr int kUnlimited = std::numeric_limits<int>::max();
  const bridge::CommandLimits lifted{request.size(), kUnlimited, kUnlimited};
  for (auto _ : state) {
    if (!bridge::ReadMovieCommand(request, lifted)) {
      state.SkipWithError("the command was not read");
      break;
    }
  }
}

void SizedInvoke(benchmark::State& state, const QString& request) {
  for (auto _ : state) {
    if (!bridge::ParseInvoke(request)) {
      state.SkipWithError("the host call was not read");
      break;
    }
  }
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
    PerMi();
    ConsoleReporter::Finalize();
  }

  // Real time throughout: a save mostly waits for the disk, which CPU time does not see.
  template <typename Function>
  void Add(const char* name, Function function) {
    benchmark::RegisterBenchmark(name, function)->Unit(benchmark::kMicrosecond)->UseRealTime();
    m_order.push_back(name);
  }

  // A request of `chars` characters: a few repetitions, since the largest take a while to build
  // and to run.
  template <typename Function>
  void AddSized(const char* family, qsizetype chars, Function function) {
    const std::string name = std::string("size/") + family + "/" + SizeName(chars);
    benchmark::RegisterBenchmark(name.c_str(), function)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->Repetitions(3);
    m_order.push_back(name);
    if (m_families.empty() || m_families.back() != family) m_families.push_back(family);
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
      const double us =
          run.GetAdjustedRealTime() * 1e6 / benchmark::GetTimeUnitMultiplier(run.time_unit);
      if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median") return us;
      if (run.run_type == Run::RT_Iteration) single = us;
    }
    return single;
  }

  void Ratio(const char* name, const char* floor, const char* label) const {
    const std::optional<double> a = Microseconds(name);
    const std::optional<double> b = Microseconds(floor);
    if (!a || !b) return;
    std::printf("  %-44s %6.2fx  (%+.1f us)\n", label, *a / *b, *a - *b);
  }

  static std::string SizeName(qsizetype chars) {
    return chars % kMi == 0 ? std::to_string(chars / kMi) + "Mi"
                            : std::to_string(chars >> 10) + "Ki";
  }

  // One row per family of sized requests: milliseconds per Mi characters at each size.
  void PerMi() const {
    if (m_families.empty()) return;
    std::printf("\nTime per Mi characters of request (ms, real time):\n  %-18s", "");
    for (const qsizetype chars : kSizes) std::printf(" %9s", SizeName(chars).c_str());
    std::printf("\n");
    for (const std::string& family : m_families) {
      std::printf("  %-18s", family.c_str());
      for (const qsizetype chars : kSizes) {
        const std::optional<double> us = Microseconds("size/" + family + "/" + SizeName(chars));
        if (us) {
          std::printf(" %9.2f", *us / 1000.0 / (static_cast<double>(chars) / kMi));
        } else {
          std::printf(" %9s", "-");
        }
      }
      std::printf("\n");
    }
  }

  std::vector<std::string> m_order;
  std::vector<std::string> m_families;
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
  const QTemporaryDir install(folder + "/dispatch_bench-XXXXXX");
  if (!install.isValid()) {
    std::fprintf(stderr, "dispatch_bench: cannot make a folder in %s\n", qPrintable(folder));
    return 1;
  }
  test::HeadlessHost host(install.path(), install.path());
  host.startup.config.saveDir = "Game";
  host.Create();
  g_host = &host;
  std::printf("Save folder: %s\n", qPrintable(host.form().state().saveFolder));

  Reporter reporter(::isatty(STDOUT_FILENO) ? Reporter::OO_Defaults : Reporter::OO_Tabular);
  const QString data = DataRequest();
  reporter.Add("data/dispatch", DataDispatch);
  reporter.Add("data/floor:write+fsync+rename", [](auto& state) { DataFloor(state, false); });
  reporter.Add("data/floor:write+fsync+rename+fsync(folder)",
               [](auto& state) { DataFloor(state, true); });
  reporter.Add("data/xml_parse", [&data](auto& state) { XmlParse(state, data); });
  reporter.Add("speech/dispatch", SpeechDispatch);
  reporter.Add("speech/xml_parse", [](auto& state) { XmlParse(state, kSpeechRequest); });

  // Each request is built once, before anything runs, and lives until the end.
  struct Family {
    const char* name;
    QString (*build)(qsizetype);
    void (*run)(benchmark::State&, const QString&);
  };
  const Family families[] = {
      {"command:deep", DeepCommand, SizedDispatch},
      {"command:attributes", WideCommand, SizedDispatch},
      {"command:plain", PlainCommand, SizedDispatch},
      {"read:deep", DeepCommand, SizedRead},
      {"read:attributes", WideCommand, SizedRead},
      {"read:plain", PlainCommand, SizedRead},
      {"invoke:unclosed", UnclosedInvoke, SizedInvoke},
      {"invoke:ampersands", AmpersandInvoke, SizedInvoke},
      {"invoke:plain", PlainInvoke, SizedInvoke},
  };
  std::vector<std::unique_ptr<const QString>> requests;
  for (const Family& family : families) {
    for (const qsizetype chars : kSizes) {
      const QString* request =
          requests.emplace_back(std::make_unique<QString>(family.build(chars))).get();
      reporter.AddSized(family.name, chars,
                        [run = family.run, request](auto& state) { run(state, *request); });
    }
  }

  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return reporter.failed() ? 1 : 0;
}
