// The host's own start-up work, without the engine, against its budget of 20 ms.
//   startup_bench [FOLDER] [ROUNDS]
// FOLDER (default: a temporary folder) holds the configuration and the data folders and should
// lie on the disk the saves live on; ROUNDS defaults to 50.
//
// The steps are those vorn takes before its first frame, in order:
//   configuration   CONFIG/application.ini read and the start-up values taken from it
//   Flash check     the manifest of the engine folder beside this program (the build's
//                   bin/engine, as vorn finds it), read and its Flash version checked
//   FormCreate      the main window's logic created on the headless host: screen facts,
//                   save folder and its default files, the start requests built and handed to
//                   the object, which loads nothing
// A first start finds no save folder and writes players and options, each synced to disk; a
// later start finds them and only reads options. The first call in the process is shown apart:
// it pays Qt's one-time set-up as vorn does, once. The CPU column tells the host's own work from
// waits for the disk, which set a first start's pace: each default file is synced, and so is
// its folder. What the engine costs (web engine process, page, Ruffle, movie) is measured by
// bench/run.sh against a real display and is not here.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <memory>
#include <vector>

#include "app/config.h"
#include "app/qt/flash_check.h"
#include "app/startup_values.h"
#include "headless_host.h"
#include "platform/flash/engine_manifest.h"
#include "storage/save_folder.h"

namespace {

constexpr int kDefaultRounds = 50;
constexpr double kBudgetMs = 20.0;

// A configuration as a game ships it.
constexpr char kConfiguration[] =
    "title=Oxtander Garden\r\n"
    "SaveDir=Garden\r\n"
    "sharedDir=0\r\n"
    "FlashWarning=This game needs Flash Player 10 or later.\r\n"
    "FlashLink=https://example.com/flash\r\n";

struct Step {
  const char* label;
  std::function<bool()> run;
  std::function<void()> prepare;  // untimed, before each run
  double first = 0;
  std::vector<double> ms{};
  std::vector<double> cpuMs{};  // the process's CPU time: the host's own work, not disk waits
};

double CpuMs() {
  timespec now{};
  ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

double Median(std::vector<double> ms) {
  std::sort(ms.begin(), ms.end());
  return ms.empty() ? 0 : ms[ms.size() / 2];
}

double Quantile(std::vector<double> ms, double q) {
  std::sort(ms.begin(), ms.end());
  return ms.empty() ? 0 : ms[static_cast<size_t>(q * double(ms.size() - 1) + 0.5)];
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  QTemporaryDir temporary;
  const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : temporary.path();
  const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : kDefaultRounds;
  QTemporaryDir work(folder + "/startup_bench-XXXXXX");
  if (!work.isValid()) {
    std::fprintf(stderr, "startup_bench: cannot make a folder in %s\n", qPrintable(folder));
    return 1;
  }

  const QString configPath = work.filePath("CONFIG/application.ini");
  QDir().mkpath(work.filePath("CONFIG"));
  QFile config(configPath);
  if (!config.open(QIODevice::WriteOnly) || config.write(kConfiguration) < 0) return 1;
  config.close();

  const QString engineFolder = flash::EngineFolder();
  const QString executableFolder = QCoreApplication::applicationDirPath();
  app::StartupValues startup;
  // Each round starts on a data folder no start has seen, and starts again on it once filled.
  std::unique_ptr<QTemporaryDir> data;
  std::unique_ptr<QTemporaryDir> saveOnly;
  const auto freshData = [&] { data = std::make_unique<QTemporaryDir>(work.filePath("d-XXXXXX")); };
  const auto freshSaveOnly = [&] {
    saveOnly = std::make_unique<QTemporaryDir>(work.filePath("s-XXXXXX"));
  };
  const auto formCreate = [&] {
    test::HeadlessHost host(executableFolder, data->path());
    host.startup = startup;
    host.Create();
    return host.flash.requests.size() == 3;  // setAppPath, useCheats, setOptions
  };

  std::vector<Step> steps;
  steps.push_back({"configuration",
                   [&] {
                     startup = app::ReadStartupValues({}, app::LoadConfig(work.path()));
                     return startup.config.saveDir == "Garden";
                   },
                   {}});
  steps.push_back({"Flash check", [&] { return app::CheckFlash(engineFolder); }, {}});
  steps.push_back({"FormCreate, first start", formCreate, freshData});
  steps.push_back({"  of which save folder and its files",
                   [&] {
                     const QString save = storage::MakeSaveFolder(saveOnly->path(), "Garden");
                     storage::CreatePlayersIfMissing(save);
                     return storage::OptionsAtCreation(save).has_value();
                   },
                   freshSaveOnly});
  steps.push_back({"FormCreate, later start", formCreate, {}});

  // Rounds visit the steps in start-up order, as vorn does; round 0 is each one's first call.
  QElapsedTimer clock;
  for (int round = 0; round <= rounds; ++round) {
    for (Step& step : steps) {
      if (step.prepare) step.prepare();
      const double cpuBefore = CpuMs();
      clock.start();
      const bool ok = step.run();
      const double ms = double(clock.nsecsElapsed()) / 1e6;
      const double cpuMs = CpuMs() - cpuBefore;
      if (!ok) {
        vorn::Error reason;
        app::CheckFlash(engineFolder, &reason);
        std::fprintf(stderr, "startup_bench: %s failed (engine folder %s: %s)\n", step.label,
                     qPrintable(engineFolder),
                     reason.isSet() ? qPrintable(reason.message()) : "usable");
        return 1;
      }
      if (round == 0)
        step.first = ms;
      else
        step.ms.push_back(ms), step.cpuMs.push_back(cpuMs);
    }
  }

  std::printf("Host start-up work without the engine, %d rounds, in %s; ms\n", rounds,
              qPrintable(folder));
  std::printf("%-38s %12s %24s %12s\n", "", "first call", "median (p25-p75)", "median CPU");
  for (const Step& step : steps) {
    std::printf("%-38s %12.3f %10.3f (%.3f-%.3f) %12.3f\n", step.label, step.first, Median(step.ms),
                Quantile(step.ms, 0.25), Quantile(step.ms, 0.75), Median(step.cpuMs));
  }
  // Configuration, Flash check and one of the two FormCreate steps.
  const auto total = [&](size_t formCreateStep, auto figure) {
    double sum = 0;
    for (size_t i : {size_t{0}, size_t{1}, formCreateStep}) sum += figure(steps[i]);
    return sum;
  };
  const auto first = [](const Step& step) { return step.first; };
  const auto median = [](const Step& step) { return Median(step.ms); };
  const auto cpu = [](const Step& step) { return Median(step.cpuMs); };
  std::printf("\n");
  for (const auto& [label, step] :
       {std::pair{"total, first start", size_t{2}}, std::pair{"total, later start", size_t{4}}}) {
    std::printf("%-38s %12.3f %10.3f %12s %12.3f   target %.0f ms\n", label, total(step, first),
                total(step, median), "", total(step, cpu), kBudgetMs);
  }
  const bool within = total(2, first) <= kBudgetMs && total(4, first) <= kBudgetMs;
  std::printf("%s\n", within ? "within the target" : "OVER the target");
  return 0;
}
