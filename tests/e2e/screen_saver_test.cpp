// The screen saver held off (platform/desktop/screen_saver_inhibitor.h) on a real X server
// (run under with-display.sh). The test brings its own session bus, on which it can start a
// stand-in for the desktop's screen-saver service; without that service the X server's own
// saver is the one held off.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QProcess>
#include <cstdio>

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

const test::ChildMode kFakeScreenSaver("--fake-screen-saver", &RunFakeScreenSaver);
const auto* const kBus = testing::AddGlobalTestEnvironment(new test::PrivateSessionBus);

}  // namespace
