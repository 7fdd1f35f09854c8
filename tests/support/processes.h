#pragma once

#include <QDir>
#include <QFile>
#include <QList>
#include <QStringList>

// Processes found the way a user would with ps: for end-to-end tests that make the engine fail,
// or that wait for a program started in the background to end.
namespace test {

/// Every process there is now.
inline QList<qint64> AllProcesses() {
  QList<qint64> pids;
  for (const QString& entry : QDir("/proc").entryList(QDir::Dirs)) {
    bool number = false;
    const qint64 pid = entry.toLongLong(&number);
    if (number) pids << pid;
  }
  return pids;
}

/// The parent of process `pid`, or 0.
inline qint64 ParentOf(qint64 pid) {
  QFile stat(QString("/proc/%1/stat").arg(pid));
  if (!stat.open(QIODevice::ReadOnly)) return 0;
  // "pid (name) state ppid ...": the name may hold spaces and parentheses.
  const QByteArray line = stat.readAll();
  const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
  return fields.size() > 1 ? fields[1].toLongLong() : 0;
}

/// The arguments of process `pid`, each ended by a zero byte; empty for a zombie.
inline QByteArray CommandLineOf(qint64 pid) {
  QFile cmdline(QString("/proc/%1/cmdline").arg(pid));
  return cmdline.open(QIODevice::ReadOnly) ? cmdline.readAll() : QByteArray();
}

/// The names of the threads of process `pid`, as ps -T shows them.
inline QStringList ThreadNamesOf(qint64 pid) {
  QStringList names;
  const QString tasks = QString("/proc/%1/task").arg(pid);
  for (const QString& tid : QDir(tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
    QFile comm(tasks + "/" + tid + "/comm");
    if (comm.open(QIODevice::ReadOnly)) names << QString::fromUtf8(comm.readAll()).trimmed();
  }
  return names;
}

/// The running processes whose command line contains `fragment`.
inline QList<qint64> ProcessesRunning(const QByteArray& fragment) {
  QList<qint64> found;
  for (const qint64 pid : AllProcesses()) {
    if (CommandLineOf(pid).contains(fragment)) found << pid;
  }
  return found;
}

/// The engine's renderer processes below process `ancestor`. The engine's zygote forks them,
/// and they keep its command line.
inline QList<qint64> RendererProcesses(qint64 ancestor) {
  QList<qint64> found;
  for (const qint64 pid : AllProcesses()) {
    const qint64 parent = ParentOf(pid);
    if (!CommandLineOf(pid).contains("--type=renderer") &&
        !CommandLineOf(parent).contains("--type=zygote"))
      continue;
    for (qint64 up = parent; up > 1; up = ParentOf(up)) {
      if (up == ancestor) {
        found << pid;
        break;
      }
    }
  }
  return found;
}

}  // namespace test
