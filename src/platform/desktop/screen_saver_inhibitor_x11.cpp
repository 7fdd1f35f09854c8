#include "platform/desktop/screen_saver_inhibitor.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QFileInfo>
#include <QGuiApplication>
#include <QVariant>
#include <optional>

// X headers last: their macros clash with Qt's names.
#include <X11/extensions/scrnsaver.h>

#include "platform/desktop/x11_connection.h"

namespace desktop {

namespace {

const char kService[] = "org.freedesktop.ScreenSaver";
const char kPath[] = "/org/freedesktop/ScreenSaver";
const char kInterface[] = "org.freedesktop.ScreenSaver";
// A hung service must not freeze the window for long.
constexpr int kBusTimeoutMs = 2000;

// Asking for the session bus without an address would make libdbus autolaunch a bus of its
// own, which no desktop service listens on.
bool SessionBusKnown() {
  if (!qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS")) return true;
  const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
  return !runtime.isEmpty() && QFileInfo(runtime + "/bus").exists();
}

std::optional<unsigned> InhibitOnBus(const QString& reason) {
  if (!SessionBusKnown()) return std::nullopt;
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected()) return std::nullopt;
  QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface, "Inhibit");
  call << QCoreApplication::applicationName() << reason;
  const QDBusMessage reply = bus.call(call, QDBus::Block, kBusTimeoutMs);
  if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().size() != 1 ||
      reply.arguments().first().metaType().id() != QMetaType::UInt) {
    return std::nullopt;
  }
  return reply.arguments().first().toUInt();
}

void UnInhibitOnBus(unsigned cookie) {
  // Without an application the bus connection is going away, and desktops drop the
  // inhibitions of a client that left.
  if (!QCoreApplication::instance()) return;
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected()) return;
  QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface, "UnInhibit");
  call << cookie;
  // Waited for, so the desktop has it before the process may end; a failure changes nothing.
  bus.call(call, QDBus::Block, kBusTimeoutMs);
}

// Suspension needs version 1.1 of the extension, and lasts until resumed or until the
// connection closes.
bool SuspendServerSaver(bool suspend) {
  const std::optional<x11::Connection> x = x11::AppConnection();
  if (!x) return false;
  int eventBase = 0;
  int errorBase = 0;
  int major = 0;
  int minor = 0;
  if (!XScreenSaverQueryExtension(x->display, &eventBase, &errorBase) ||
      !XScreenSaverQueryVersion(x->display, &major, &minor) ||
      (major < 1 || (major == 1 && minor < 1))) {
    return false;
  }
  XScreenSaverSuspend(x->display, suspend ? True : False);
  XFlush(x->display);
  return true;
}

}  // namespace

struct ScreenSaverInhibitor::Held {
  std::optional<unsigned> cookie;  // from the desktop's service
  bool serverSuspended = false;    // the X server's saver timer
};

ScreenSaverInhibitor::ScreenSaverInhibitor() = default;

ScreenSaverInhibitor::~ScreenSaverInhibitor() { Release(); }

bool ScreenSaverInhibitor::Inhibit(const QString& reason) {
  if (Active()) return true;
  // On X11 both: the desktop's service runs its own idle timer, and the server's blanking and
  // power saving run whether or not such a service exists. A Wayland compositor has only the
  // service. Offscreen there is no desktop of ours to keep awake.
  const QString platform = QGuiApplication::platformName();
  if (platform != QLatin1String("xcb") && platform != QLatin1String("wayland")) return false;
  Held held{InhibitOnBus(reason), SuspendServerSaver(true)};
  if (held.cookie || held.serverSuspended) m_held = std::make_unique<Held>(held);
  return Active();
}

void ScreenSaverInhibitor::Release() {
  if (!m_held) return;
  if (m_held->cookie) UnInhibitOnBus(*m_held->cookie);
  if (m_held->serverSuspended) SuspendServerSaver(false);
  m_held.reset();
}

bool ScreenSaverInhibitor::Active() const { return m_held != nullptr; }

}  // namespace desktop
