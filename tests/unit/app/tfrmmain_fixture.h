#pragma once

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "headless_host.h"
#include "host_requests.h"
#include "qstring_printer.h"

// The main window's logic on the headless host, in a fresh install and data folder.
namespace app {

using test::ReadBytes;
// The fake records the calls the Flash object receives; expectations name the host's requests.
inline QString Request(const QString& name, const QString& argument) {
  return test::ReceivedRequest(name, argument);
}

// A movie command the way the control reports the movie's call.
inline QString Command(const QString& escapedDocument) {
  return "<invoke name=\"command\" returntype=\"xml\"><arguments><string>" + escapedDocument +
         "</string></arguments></invoke>";
}

class TfrmMainTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_install.isValid() && m_data.isValid());
    WriteFile(m_install.filePath("data"), "movie");
    m_startup.config.saveDir = "Game";
    m_shell.unexpectedBox = [](const QString& text) {
      ADD_FAILURE() << "a box the test did not expect: " << text.toStdString();
    };
  }

  static void WriteFile(const QString& path, const QByteArray& bytes) {
    ASSERT_TRUE(test::WriteFile(path, bytes)) << path.toStdString();
  }

  TfrmMain& Create() {
    m_form = &m_host.Create();
    return *m_form;
  }

  QString SaveFolder() const { return m_data.path() + "/Oxtander/Game/SAVE/"; }

  QTemporaryDir m_install;
  QTemporaryDir m_data;
  test::HeadlessHost m_host{m_install.path(), m_data.path()};
  // The host's parts, under the names the tests use.
  StartupValues& m_startup = m_host.startup;
  test::FakeFormWindow& m_window = m_host.window;
  test::FakeFlashObject& m_flash = m_host.flash;
  test::FakeDisplaySurface& m_surface = m_host.surface;
  test::FakeScreen& m_screen = m_host.screen;
  test::FakeShell& m_shell = m_host.shell;
  test::ManualClock& m_clock = m_host.clock;
  test::FakeSpeech& m_speech = m_host.speech;
  TfrmMain* m_form = nullptr;
};

}  // namespace app
