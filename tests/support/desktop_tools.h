#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>
#include <optional>

#include "wait.h"

// The desktop's command-line tools (xdotool, xrandr, xwininfo, import) as end-to-end tests run
// them.
namespace test {

/// Runs `program` to its end in `environment`; its standard output, or std::nullopt when it
/// failed or took more than 20 seconds.
inline std::optional<QString> RunTool(
    const QString& program, const QStringList& arguments,
    const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment()) {
  QProcess run;
  run.setProcessEnvironment(environment);
  run.start(program, arguments);
  if (!run.waitForFinished(20000)) {
    run.kill();
    run.waitForFinished();
    return std::nullopt;
  }
  if (run.exitStatus() != QProcess::NormalExit || run.exitCode() != 0) return std::nullopt;
  return QString::fromUtf8(run.readAllStandardOutput());
}

/// The ids of the visible windows `xdotool search --onlyvisible CRITERIA...` finds, as soon as
/// it finds any within `timeoutMs`; empty when it found none. Each failed search is tried again:
/// xdotool ends with an error when a window it looks at goes away meanwhile, as windows do while
/// a program starts.
inline QStringList FindWindows(
    const QStringList& criteria, int timeoutMs = 20000,
    const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment()) {
  QStringList ids;
  WaitUntil(
      [&] {
        ids = RunTool("xdotool", QStringList{"search", "--onlyvisible"} + criteria, environment)
                  .value_or(QString())
                  .split('\n', Qt::SkipEmptyParts);
        return !ids.isEmpty();
      },
      timeoutMs);
  return ids;
}

}  // namespace test
