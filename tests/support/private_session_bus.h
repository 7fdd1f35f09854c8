#pragma once

#include <gtest/gtest.h>

#include <QProcess>
#include <cstdio>

// A session bus of the test binary's own for end-to-end tests, so that no desktop's services
// are touched: register it at namespace scope with
//   const auto* const kBus = testing::AddGlobalTestEnvironment(new test::PrivateSessionBus);
// It runs from before the first test until after the last, and the processes the tests start
// inherit it.
namespace test {

class PrivateSessionBus : public testing::Environment {
 public:
  void SetUp() override {
    m_daemon.start("dbus-daemon", {"--session", "--nofork", "--print-address=1"});
    if (m_daemon.waitForReadyRead(10000)) {
      qputenv("DBUS_SESSION_BUS_ADDRESS", m_daemon.readLine().trimmed());
    } else {
      std::fprintf(stderr, "dbus-daemon did not start: no session bus for the tests\n");
      qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    }
  }
  void TearDown() override {
    m_daemon.kill();
    m_daemon.waitForFinished(5000);
  }

 private:
  QProcess m_daemon;
};

}  // namespace test
