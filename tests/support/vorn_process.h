#pragma once

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <iostream>
#include <optional>

#include "desktop_tools.h"
#include "files.h"
#include "wait.h"
#include "x_client.h"

// The real vorn executable, installed into a folder of its own with a home of its own, as a
// user would run it, and the files around it. For end-to-end tests.
namespace test {

/// Writes `folder`/xdg-open, a stand-in browser that adds each argument it is given to the file
/// `log` as a line of its own. With `folder` first in PATH, it is the browser a program opens.
inline bool WriteStandInBrowser(const QString& folder, const QString& log) {
  const QString path = QDir(folder).filePath("xdg-open");
  return WriteFile(path, "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\" >> '" +
                             QFile::encodeName(log) + "'; done\n") &&
         QFile::setPermissions(path, QFile::ReadOwner | QFile::ExeOwner);
}

/// A display of its own and a window manager, of the given size, for as long as the object
/// lives: Xvfb by default, or the X server that `script` starts (with-xorg-dummy.sh has real
/// display modes to switch between).
class VirtualDisplay {
 public:
  explicit VirtualDisplay(const QString& size, const QString& script = WITH_DISPLAY) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("VORN_TEST_SCREEN", size);
    m_process.setProcessEnvironment(env);
    m_process.start(script, {"sh", "-c", "echo \"$DISPLAY\"; exec sleep 100000"});
    if (m_process.waitForReadyRead(20000))
      m_name = QString::fromUtf8(m_process.readLine()).trimmed();
  }
  ~VirtualDisplay() {
    m_process.terminate();
    m_process.waitForFinished(5000);
  }
  QString Name() const { return m_name; }

 private:
  QProcess m_process;
  QString m_name;
};

/// vorn runs with its log verbose and its standard error kept in a file of the install. When the
/// object goes, the test fails on any box vorn showed that the test did not expect (ExpectBox),
/// and a failed test gets vorn's log in its output.
class VornProcess {
 public:
  /// Installs vorn with the engine and, as `data`, the probe movie or `movie`.
  explicit VornProcess(const QString& movie = VORN_PROBE_MOVIE) {
    const QString bin = QDir(VORN_RUNTIME_DIR).absolutePath();
    QFile::copy(bin + "/vorn", InstallPath("vorn"));
    QFile::link(bin + "/engine", InstallPath("engine"));
    QFile::copy(movie, InstallPath("data"));
    QDir().mkpath(DataHome());
  }

  ~VornProcess() {
    if (m_process.state() != QProcess::NotRunning) {
      m_process.kill();
      m_process.waitForFinished(5000);
    }
    const QStringList log = Log();
    for (const QString& line : log) {
      if (line.startsWith(kBoxLine) && !m_expectedBoxes.contains(line.mid(kBoxLine.size())))
        ADD_FAILURE() << "vorn showed a box the test did not expect: " << line.toStdString();
    }
    if (testing::Test::HasFailure() && !log.isEmpty())
      std::cerr << "vorn's log:\n" << log.join('\n').toStdString() << '\n';
  }

  /// vorn's log so far, one line per event.
  QStringList Log() const { return ReadLines(InstallPath("stderr.txt")); }

  /// vorn starts without the variable `name`, whatever the test's environment holds.
  void UnsetEnvironment(const QString& name) { m_unset << name; }

  /// A box with `text` may come up.
  void ExpectBox(const QString& text) { m_expectedBoxes << text; }

  QString InstallPath(const QString& name) const { return m_install.filePath(name); }
  QString Home() const { return m_home.path(); }
  QString DataHome() const { return m_home.filePath(".local/share"); }

  void RemoveMovie() { QFile::remove(InstallPath("data")); }

  void WriteConfig(const QByteArray& text) {
    WriteFile(InstallPath("CONFIG/application.ini"), text);
  }

  /// The probe movie's script (see movies/probe/README.md).
  void WriteScript(const QJsonObject& script) {
    WriteFile(InstallPath("probe-script.json"), QJsonDocument(script).toJson());
  }

  /// Starts vorn with `arguments`, on the test's display or on `display` (a VirtualDisplay's),
  /// with `extraEnvironment` on top of the test's own and of the home it sets.
  bool Start(const QStringList& arguments = {}, const QString& display = QString(),
             const QList<std::pair<QString, QString>>& extraEnvironment = {}) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (!display.isEmpty()) env.insert("DISPLAY", display);
    m_env = env;
    env.insert("HOME", Home());
    env.insert("XDG_DATA_HOME", DataHome());
    env.insert("XDG_CONFIG_HOME", m_home.filePath(".config"));
    env.insert("XDG_CACHE_HOME", m_home.filePath(".cache"));
    env.insert("VORN_TRACE", InstallPath("trace.txt"));
    env.insert("VORN_LOG", "verbose");
    env.remove("VORN_ENGINE_DIR");
    for (const auto& [name, value] : extraEnvironment) {
      env.insert(name, value);
      m_env.insert(name, value);
    }
    for (const QString& name : m_unset) env.remove(name);
    m_process.setProcessEnvironment(env);
    m_process.setStandardErrorFile(InstallPath("stderr.txt"), QIODevice::Append);
    m_clock.start();
    m_process.start(InstallPath("vorn"), arguments);
    return m_process.waitForStarted();
  }

  /// The environment of the last Start() for the programs of its display: the test's own with
  /// that display, without the home vorn was given.
  const QProcessEnvironment& Environment() const { return m_env; }

  /// Milliseconds since Start().
  qint64 Elapsed() const { return m_clock.elapsed(); }

  /// The trace lines so far.
  QStringList Trace() const { return ReadLines(InstallPath("trace.txt")); }

  /// Trace lines of calls into the movie ("> "), without the prefix.
  QStringList CallsToMovie() const { return LinesWithPrefix("> "); }
  /// Trace lines of calls from the movie ("< "), without the prefix.
  QStringList CallsFromMovie() const { return LinesWithPrefix("< "); }

  bool WaitForTrace(const QString& fragment, int timeoutMs = 30000) const {
    return WaitUntil([&] { return Trace().join('\n').contains(fragment); }, timeoutMs);
  }

  /// The exit code once the process has ended by itself, or -1 on timeout or a crash.
  int WaitForExit(int timeoutMs) {
    if (!WaitUntil([&] { return m_process.state() == QProcess::NotRunning; }, timeoutMs)) return -1;
    return m_process.exitStatus() == QProcess::NormalExit ? m_process.exitCode() : -1;
  }

  bool Running() const { return m_process.state() != QProcess::NotRunning; }
  qint64 Pid() const { return m_process.processId(); }

  /// One number of `xwininfo -id <window>`, e.g. "Width" or "Absolute upper-left X".
  int WindowInfo(const QString& id, const QString& field) const {
    for (const QString& line : Tool("xwininfo", {"-id", id}).value_or("").split('\n')) {
      const QString trimmed = line.trimmed();
      if (trimmed.startsWith(field + ":")) return trimmed.mid(field.size() + 1).trimmed().toInt();
    }
    return -1;
  }

  /// The current screen size as `xrandr --current` reports it, e.g. "1920 x 1080".
  QString ScreenSize() const {
    const QString out = Tool("xrandr", {"--current"}).value_or("");
    const qsizetype at = out.indexOf("current ");
    return at < 0 ? QString() : out.mid(at + 8, out.indexOf(',', at) - at - 8).trimmed();
  }

  /// The id of vorn's visible main window, or empty.
  QString WindowId(int timeoutMs = 20000) const {
    return FindWindows({"--pid", QString::number(m_process.processId())}, timeoutMs, m_env)
        .value(0);
  }

  /// The id of vorn's message box: its visible window that stands for another one
  /// (WM_TRANSIENT_FOR); empty when none came within `timeoutMs`.
  QString MessageBoxId(int timeoutMs = 20000) const {
    QString box;
    WaitUntil(
        [&] {
          const QString ids =
              Tool("xdotool", {"search", "--onlyvisible", "--pid", QString::number(Pid())})
                  .value_or(QString());
          for (const QString& id : ids.split('\n', Qt::SkipEmptyParts)) {
            if (Tool("xprop", {"-id", id, "WM_TRANSIENT_FOR"})
                    .value_or(QString())
                    .contains("window id")) {
              box = id;
              return true;
            }
          }
          return false;
        },
        timeoutMs);
    return box;
  }

  /// Asks the window to close the way the window manager's close button does.
  bool CloseWindow() const {
    const QString id = WindowId();
    XClient client(m_env.value("DISPLAY").toLocal8Bit().constData());
    if (id.isEmpty() || !client.Connected()) return false;
    client.RequestClose(id.toULong());
    return true;
  }

  /// Answers a message box of vorn's the way the player would: Return, for its default
  /// button, once the box has the keyboard.
  bool AnswerWithReturn(const QString& box) const {
    return Tool("xdotool", {"windowactivate", "--sync", box, "key", "--clearmodifiers", "Return"})
        .has_value();
  }

  /// Runs a program (xdotool, import, ...) on vorn's display; its standard output, or
  /// std::nullopt when it failed.
  std::optional<QString> Tool(const QString& program, const QStringList& arguments) const {
    return RunTool(program, arguments, m_env);
  }

 private:
  QStringList LinesWithPrefix(const QString& prefix) const {
    QStringList out;
    for (const QString& line : Trace()) {
      if (line.startsWith(prefix)) out << line.mid(prefix.size());
    }
    return out;
  }

  // How vorn's log says that a box came up (app/qt: LogDialog).
  inline static const QString kBoxLine = "vorn dialog: ";

  QTemporaryDir m_install;
  QTemporaryDir m_home;
  QStringList m_expectedBoxes;
  QStringList m_unset;
  QProcess m_process;
  QProcessEnvironment m_env;
  QElapsedTimer m_clock;
};

}  // namespace test
