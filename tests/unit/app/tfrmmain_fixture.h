#pragma once

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "app/startup_values.h"
#include "app/tfrmmain.h"
#include "fake_flash_object.h"
#include "fake_main_window.h"
#include "host_requests.h"
#include "manual_clock.h"
#include "media/speech.h"
#include "qstring_printer.h"

// The main window's logic with every surrounding faked, on a manual clock.
namespace app {

using test::ReadBytes;
// The fake records the calls the Flash object receives; expectations name the host's requests.
inline QString Request(const QString& name, const QString& argument) {
  return test::ReceivedRequest(name, argument);
}

class FakeSpeech final : public media::Speech {
 public:
  void Speak(const QString& text) override { spoken << text; }
  QStringList spoken;
};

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
    m_startup.gameFolderName = "Game";
  }

  static void WriteFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
  }

  TfrmMain& Create() {
    m_form.reset();  // one window at a time owns the Flash object's handlers
    m_form = std::make_unique<TfrmMain>(
        MainWindowParts{m_window, m_flash, m_surface, m_screen, m_shell, m_clock.factory(),
                        &m_speech, m_install.path(), m_data.path()},
        m_startup);
    m_form->FormCreate();
    return *m_form;
  }

  QString SaveFolder() const { return m_data.path() + "/Oxtander/Game/SAVE/"; }

  QTemporaryDir m_install;
  QTemporaryDir m_data;
  StartupValues m_startup;
  test::FakeFormWindow m_window;
  test::FakeFlashObject m_flash;
  test::FakeDisplaySurface m_surface;
  test::FakeScreen m_screen;
  test::FakeShell m_shell;
  test::ManualClock m_clock;
  FakeSpeech m_speech;
  std::unique_ptr<TfrmMain> m_form;
};

}  // namespace app
