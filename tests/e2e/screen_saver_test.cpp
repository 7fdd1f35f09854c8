// The screen saver held off (platform/desktop/screen_saver_inhibitor.h) on a real X server
// (run under with-display.sh). The test brings its own session bus, on which it can start a
// stand-in for the desktop's screen-saver service; without that service the X server's own
// saver is the one held off.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QProcess>
#include <cstdio>

#include "compositor.h"
#include "e2e_main.h"
#include "platform/desktop/screen_saver_inhibitor.h"
#include "private_session_bus.h"
#include "qstring_printer.h"
#include "wait.h"
#include "x_client.h"

namespace {

TEST(ServerScreenSaver, StaysOffWhileInhibitedAndComesBackAfterRelease) {
  test::XClient client;
  ASSERT_TRUE(client.Connected());
  client.SetSaverTimeout(1);
  desktop::ScreenSaverInhibitor inhibitor;
  ASSERT_TRUE(inhibitor.Inhibit("Playing"));
  EXPECT_TRUE(inhibitor.Active());
  EXPECT_TRUE(inhibitor.Inhibit("Again"));  // already held: nothing more to do

  // The server's own clock is the marker: by two seconds without input its one-second saver
  // would have come on.
  ASSERT_TRUE(test::WaitUntil([&] { return client.SaverOn() || client.IdleMs() >= 2000; }, 10000));
  EXPECT_FALSE(client.SaverOn());

  inhibitor.Release();
  EXPECT_FALSE(inhibitor.Active());
  EXPECT_TRUE(test::WaitUntil([&] { return client.SaverOn(); }, 5000));
}

// A stand-in for the desktop's org.freedesktop.ScreenSaver service: this binary again, which
// answers Inhibit with cookies 41, 42, ... and prints each call as a line.
class FakeScreenSaverService {
 public:
  FakeScreenSaverService() { test::StartAgain(m_process, {"--fake-screen-saver"}); }
  ~FakeScreenSaverService() {
    m_process.kill();
    m_process.waitForFinished(5000);
  }
  /// The next line the service printed, or "(none)" after a few seconds.
  QString NextLine() {
    if (!test::WaitUntil([&] { return m_process.canReadLine(); }, 5000)) return "(none)";
    return QString::fromUtf8(m_process.readLine()).trimmed();
  }

 private:
  QProcess m_process;
};

class ScreenSaverService : public QDBusVirtualObject {
 public:
  QString introspect(const QString&) const override { return {}; }
  bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
    QDBusMessage reply = message.createReply();
    if (message.member() == "Inhibit" && message.arguments().size() == 2) {
      const unsigned cookie = m_next++;
      std::printf("Inhibit %s %u\n", qPrintable(message.arguments().at(1).toString()), cookie);
      reply << cookie;
    } else if (message.member() == "UnInhibit" && message.arguments().size() == 1) {
      std::printf("UnInhibit %u\n", message.arguments().at(0).toUInt());
    } else {
      return false;
    }
    std::fflush(stdout);
    return connection.send(reply);
  }

 private:
  unsigned m_next = 41;
};

int RunFakeScreenSaver(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QDBusConnection bus = QDBusConnection::sessionBus();
  ScreenSaverService service;
  if (!bus.registerVirtualObject("/org/freedesktop/ScreenSaver", &service) ||
      !bus.registerService("org.freedesktop.ScreenSaver")) {
    return 1;
  }
  std::printf("ready\n");
  std::fflush(stdout);
  return app.exec();
}

TEST(DesktopScreenSaver, HoldsTheCookieUntilReleaseOrDestruction) {
  FakeScreenSaverService service;
  ASSERT_EQ(service.NextLine(), "ready");
  {
    desktop::ScreenSaverInhibitor inhibitor;
    ASSERT_TRUE(inhibitor.Inhibit("Playing"));
    EXPECT_EQ(service.NextLine(), "Inhibit Playing 41");
    inhibitor.Release();
    EXPECT_EQ(service.NextLine(), "UnInhibit 41");
    inhibitor.Release();  // nothing left to give back
  }
  {
    desktop::ScreenSaverInhibitor inhibitor;
    ASSERT_TRUE(inhibitor.Inhibit("Full screen"));
    EXPECT_EQ(service.NextLine(), "Inhibit Full screen 42");
  }
  EXPECT_EQ(service.NextLine(), "UnInhibit 42");
}

// A Wayland compositor has no saver of the X server's to suspend: the desktop's service alone
// keeps the screen on, and is asked.
int RunInhibitOnWayland(int argc, char** argv) {
  QApplication app(argc, argv);
  desktop::ScreenSaverInhibitor inhibitor;
  const bool inhibited = inhibitor.Inhibit("Playing");
  inhibitor.Release();
  std::printf("%s %d\n", qPrintable(QGuiApplication::platformName()), inhibited);
  return 0;
}

TEST(DesktopScreenSaver, OnWaylandTheDesktopsServiceIsAsked) {
  test::Compositor weston({1024, 768}, test::Compositor::Seat::kNone);
  ASSERT_TRUE(weston.Running());
  FakeScreenSaverService service;
  ASSERT_EQ(service.NextLine(), "ready");
  QProcess child;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.remove("DISPLAY");
  env.insert("QT_QPA_PLATFORM", "wayland");
  for (const auto& [name, value] : weston.ClientEnvironment()) env.insert(name, value);
  child.setProcessEnvironment(env);
  test::StartAgain(child, {"--inhibit-on-wayland"});
  ASSERT_TRUE(child.waitForFinished(20000));
  EXPECT_EQ(QString::fromUtf8(child.readAllStandardOutput()).trimmed(), "wayland 1");
  EXPECT_EQ(service.NextLine(), "Inhibit Playing 41");
  EXPECT_EQ(service.NextLine(), "UnInhibit 41");
}

const test::ChildMode kFakeScreenSaver("--fake-screen-saver", &RunFakeScreenSaver);
const test::ChildMode kInhibitOnWayland("--inhibit-on-wayland", &RunInhibitOnWayland);
const auto* const kBus = testing::AddGlobalTestEnvironment(new test::PrivateSessionBus);

}  // namespace
