#pragma once

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <optional>

#include "desktop_tools.h"
#include "wait.h"

// The real vorn executable, installed into a folder of its own with a home of its own, as a
// user would run it. For end-to-end tests.
namespace test {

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
  QString name() const { return m_name; }

 private:
  QProcess m_process;
  QString m_name;
};

class VornProcess {
 public:
  /// Installs vorn with the engine and, as `data`, the probe movie.
  VornProcess() {
    const QString bin = QDir(VORN_RUNTIME_DIR).absolutePath();
    QFile::copy(bin + "/vorn", installPath("vorn"));
    QFile::link(bin + "/engine", installPath("engine"));
    QFile::copy(VORN_PROBE_MOVIE, installPath("data"));
    QDir().mkpath(dataHome());
  }

  ~VornProcess() {
    if (m_process.state() != QProcess::NotRunning) {
      m_process.kill();
      m_process.waitForFinished(5000);
    }
  }

  QString installPath(const QString& name) const { return m_install.filePath(name); }
  QString home() const { return m_home.path(); }
  QString dataHome() const { return m_home.filePath(".local/share"); }

  void removeMovie() { QFile::remove(installPath("data")); }

  void writeConfig(const QByteArray& text) { write(installPath("CONFIG/application.ini"), text); }

  /// The probe movie's script (see movies/probe/README.md).
  void writeScript(const QJsonObject& script) {
    write(installPath("probe-script.json"), QJsonDocument(script).toJson());
  }

  static void write(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (file.open(QIODevice::WriteOnly)) file.write(bytes);
  }

  /// Starts vorn with `arguments`, on the test's display or on `display` (a VirtualDisplay's),
  /// with `extraEnvironment` on top of the test's own and of the home it sets.
  bool start(const QStringList& arguments = {}, const QString& display = QString(),
             const QList<std::pair<QString, QString>>& extraEnvironment = {}) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (!display.isEmpty()) env.insert("DISPLAY", display);
    m_env = env;
    env.insert("HOME", home());
    env.insert("XDG_DATA_HOME", dataHome());
    env.insert("XDG_CONFIG_HOME", m_home.filePath(".config"));
    env.insert("XDG_CACHE_HOME", m_home.filePath(".cache"));
    env.insert("VORN_TRACE", installPath("trace.txt"));
    env.remove("VORN_ENGINE_DIR");
    for (const auto& [name, value] : extraEnvironment) {
      env.insert(name, value);
      m_env.insert(name, value);
    }
    m_process.setProcessEnvironment(env);
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_clock.start();
    m_process.start(installPath("vorn"), arguments);
    return m_process.waitForStarted();
  }

  /// Milliseconds since start().
  qint64 elapsed() const { return m_clock.elapsed(); }

  /// The trace lines so far.
  QStringList trace() const {
    QFile file(installPath("trace.txt"));
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
  }

  /// Trace lines of calls into the movie ("> "), without the prefix.
  QStringList callsToMovie() const { return linesWithPrefix("> "); }
  /// Trace lines of calls from the movie ("< "), without the prefix.
  QStringList callsFromMovie() const { return linesWithPrefix("< "); }

  bool waitForTrace(const QString& fragment, int timeoutMs = 30000) const {
    return WaitUntil([&] { return trace().join('\n').contains(fragment); }, timeoutMs);
  }

  /// The exit code once the process has ended by itself, or -1 on timeout or a crash.
  int waitForExit(int timeoutMs) {
    if (!WaitUntil([&] { return m_process.state() == QProcess::NotRunning; }, timeoutMs)) return -1;
    return m_process.exitStatus() == QProcess::NormalExit ? m_process.exitCode() : -1;
  }

  bool running() const { return m_process.state() != QProcess::NotRunning; }
  qint64 pid() const { return m_process.processId(); }

  /// One number of `xwininfo -id <window>`, e.g. "Width" or "Absolute upper-left X".
  int windowInfo(const QString& id, const QString& field) const {
    for (const QString& line : tool("xwininfo", {"-id", id}).value_or("").split('\n')) {
      const QString trimmed = line.trimmed();
      if (trimmed.startsWith(field + ":")) return trimmed.mid(field.size() + 1).trimmed().toInt();
    }
    return -1;
  }

  /// The current screen size as `xrandr --current` reports it, e.g. "1920 x 1080".
  QString screenSize() const {
    const QString out = tool("xrandr", {"--current"}).value_or("");
    const qsizetype at = out.indexOf("current ");
    return at < 0 ? QString() : out.mid(at + 8, out.indexOf(',', at) - at - 8).trimmed();
  }

  /// The id of vorn's visible main window, or empty.
  QString windowId(int timeoutMs = 20000) const {
    return FindWindows({"--pid", QString::number(m_process.processId())}, timeoutMs, m_env)
        .value(0);
  }

  /// Asks the window to close the way the window manager's close button does.
  bool closeWindow() const {
    const QString id = windowId();
    return !id.isEmpty() &&
           tool("xdotool", {"windowactivate", "--sync", id, "key", "--clearmodifiers", "alt+F4"});
  }

  /// Answers a message box of vorn's the way the player would: Return, for its default
  /// button, once the box has the keyboard.
  bool answerWithReturn(const QString& box) const {
    return tool("xdotool", {"windowactivate", "--sync", box, "key", "--clearmodifiers", "Return"})
        .has_value();
  }

  /// Runs a program (xdotool, import, ...) on vorn's display; its standard output, or
  /// std::nullopt when it failed.
  std::optional<QString> tool(const QString& program, const QStringList& arguments) const {
    return RunTool(program, arguments, m_env);
  }

 private:
  QStringList linesWithPrefix(const QString& prefix) const {
    QStringList out;
    for (const QString& line : trace()) {
      if (line.startsWith(prefix)) out << line.mid(prefix.size());
    }
    return out;
  }

  QTemporaryDir m_install;
  QTemporaryDir m_home;
  QProcess m_process;
  QProcessEnvironment m_env;
  QElapsedTimer m_clock;
};

}  // namespace test
