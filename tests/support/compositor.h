#pragma once

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSize>
#include <QString>
#include <QTemporaryDir>

#include "files.h"
#include "wait.h"

// A Wayland compositor of the test's own, for as long as the object lives: weston, with a
// runtime folder of its own. For end-to-end tests of vorn on Wayland.
namespace test {

class Compositor {
 public:
  enum class Seat {
    kNone,  // headless: no input devices at all, as in a session without a seat
    kX11,   // nested in the test's X display, whose keyboard and pointer make its seat
  };

  /// Starts weston with one output of `size`; with `xwayland`, an X server for X11 clients too.
  Compositor(const QSize& size, Seat seat, bool xwayland = false) {
    QFile::setPermissions(m_runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QStringList arguments = {
        seat == Seat::kNone ? "--backend=headless-backend.so" : "--backend=x11-backend.so",
        "--socket=" + Socket(),
        QString("--width=%1").arg(size.width()),
        QString("--height=%1").arg(size.height()),
        "--idle-time=0",
        "--log=" + LogPath()};
    if (xwayland) arguments << "--xwayland";
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_RUNTIME_DIR", m_runtime.path());
    m_process.setProcessEnvironment(env);
    m_process.setProcessChannelMode(QProcess::ForwardedChannels);
    m_process.start("weston", arguments);
    m_running = m_process.waitForStarted() &&
                WaitUntil([&] { return QFile::exists(m_runtime.filePath(Socket())); }, 20000);
  }

  ~Compositor() {
    m_process.terminate();
    if (!m_process.waitForFinished(5000)) m_process.kill();
  }

  Compositor(const Compositor&) = delete;
  Compositor& operator=(const Compositor&) = delete;

  bool Running() const { return m_running && m_process.state() == QProcess::Running; }
  /// The compositor's socket in the runtime folder: WAYLAND_DISPLAY of its clients.
  QString Socket() const { return QStringLiteral("wayland-test"); }
  /// XDG_RUNTIME_DIR of its clients.
  QString RuntimeFolder() const { return m_runtime.path(); }
  QString LogPath() const { return m_runtime.filePath("weston.log"); }

  /// The X display XWayland listens on (":N"), once weston has said so; empty without one.
  QString XwaylandDisplay(int timeoutMs = 20000) const {
    static const QRegularExpression kListening(R"(xserver listening on display (:\d+))");
    QString display;
    WaitUntil(
        [&] {
          display = kListening.match(QString::fromUtf8(ReadBytes(LogPath()))).captured(1);
          return !display.isEmpty();
        },
        timeoutMs);
    return display;
  }

  /// What a client of the compositor finds in a Wayland session.
  QList<std::pair<QString, QString>> ClientEnvironment() const {
    return {{"WAYLAND_DISPLAY", Socket()},
            {"XDG_RUNTIME_DIR", RuntimeFolder()},
            {"XDG_SESSION_TYPE", "wayland"}};
  }

 private:
  QTemporaryDir m_runtime;
  QProcess m_process;
  bool m_running = false;
};

}  // namespace test
