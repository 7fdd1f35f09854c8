// The real vorn executable in a folder without a usable engine: the Flash warning, each way
// out of it, and what reaches the browser.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>

#include "desktop_tools.h"
#include "processes.h"
#include "qstring_printer.h"
#include "vorn_process.h"
#include "wait.h"
#include "x_client.h"

namespace {

const QString kDiagnostic = "vorn startup: error: the Flash engine is not usable: ";

enum class Action { kOk, kCancel, kLabelClick, kWindowClose };

struct WayOut {
  const char* name;
  bool configured;  // CONFIG/application.ini with a warning and a download link
  Action action;
  QStringList opened;  // what the browser is given, one line per argument
};

// Names the case in test names and failure messages.
void PrintTo(const WayOut& way, std::ostream* os) { *os << way.name; }

class FlashWarning : public testing::TestWithParam<WayOut> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_install.isValid());
    const QString bin = QDir(VORN_RUNTIME_DIR).absolutePath();
    // Only the executable: no engine folder beside it.
    ASSERT_TRUE(QFile::copy(bin + "/vorn", m_install.filePath("vorn")));
    if (GetParam().configured) {
      ASSERT_TRUE(test::WriteFile(m_install.filePath("CONFIG/application.ini"),
                                  "\xEF\xBB\xBF[Game]\r\n"
                                  "FlashWarning=This game needs Flash 10 or later. "
                                  "Click this text to download it.\r\n"
                                  "FlashLink=\\\\server\\share\\get flash.exe\r\n"));
    }
    ASSERT_TRUE(test::WriteStandInBrowser(m_browserFolder, m_browserLog));
  }

  QTemporaryDir m_install;
  const QString m_browserFolder = m_install.filePath("fake-bin");
  const QString m_browserLog = m_install.filePath("browser.log");
};

TEST_P(FlashWarning, ExitsWithZeroAndOpensTheLinkOnlyWhenAsked) {
  const WayOut& way = GetParam();
  QProcess vorn;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.remove("VORN_ENGINE_DIR");
  env.insert("PATH", m_browserFolder + ":" + env.value("PATH"));
  vorn.setProcessEnvironment(env);
  vorn.start(m_install.filePath("vorn"), {});
  ASSERT_TRUE(vorn.waitForStarted());
  auto stop = qScopeGuard([&vorn] {
    if (vorn.state() != QProcess::NotRunning) {
      vorn.kill();
      vorn.waitForFinished();
    }
  });

  const QStringList found = test::FindWindows({"--class", "vorn"});
  ASSERT_FALSE(found.isEmpty()) << "no warning dialog appeared";
  const QString window = found.first();
  // Nothing else of vorn is on screen: no main window.
  EXPECT_EQ(found.size(), 1) << found.join(' ');
  const QString geometry =
      test::RunTool("xdotool", {"getwindowgeometry", window}).value_or("(failed)");
  EXPECT_TRUE(geometry.contains("Geometry: 326x95")) << geometry;
  EXPECT_EQ(test::RunTool("xdotool", {"getwindowname", window}).value_or("(failed)").trimmed(),
            QString())
      << "no caption but blanks";

  auto clickAt = [&window](int x, int y) {
    return test::RunTool("xdotool", {"mousemove", "--sync", "--window", window, QString::number(x),
                                     QString::number(y), "click", "1"});
  };
  switch (way.action) {
    case Action::kOk:
      ASSERT_TRUE(clickAt(245 + 36, 66 + 10));
      break;
    case Action::kCancel:
      ASSERT_TRUE(clickAt(166 + 36, 66 + 10));
      break;
    case Action::kLabelClick:
      ASSERT_TRUE(clickAt(16 + 150, 8 + 20));
      break;
    case Action::kWindowClose: {
      test::XClient client;
      ASSERT_TRUE(client.Connected());
      client.RequestClose(window.toULong());
      break;
    }
  }

  ASSERT_TRUE(vorn.waitForFinished(15000)) << "vorn did not end";
  EXPECT_EQ(vorn.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(vorn.exitCode(), 0);
  const QStringList diagnostics =
      QString::fromUtf8(vorn.readAllStandardError()).split('\n').filter(kDiagnostic);
  ASSERT_EQ(diagnostics.size(), 1) << diagnostics.join('\n');
  EXPECT_TRUE(diagnostics.first().startsWith(kDiagnostic + "no engine manifest in"))
      << diagnostics.first();

  // The browser starts detached and may still be writing when vorn has ended; but vorn only
  // went on once it had started. So with no stand-in browser running, all it wrote is there.
  EXPECT_TRUE(test::WaitUntil(
      [&] { return test::ProcessesRunning(QFile::encodeName(m_browserFolder)).isEmpty(); }, 10000));
  EXPECT_EQ(test::ReadLines(m_browserLog), way.opened);
}

const QStringList kLink{"//server/share/get flash.exe"};

INSTANTIATE_TEST_SUITE_P(WaysOut, FlashWarning,
                         testing::Values(WayOut{"Ok", true, Action::kOk, kLink},
                                         WayOut{"Cancel", true, Action::kCancel, {}},
                                         WayOut{"LabelClick", true, Action::kLabelClick, kLink},
                                         WayOut{"WindowClose", true, Action::kWindowClose, {}},
                                         WayOut{"OkWithoutConfiguration", false, Action::kOk, {}}),
                         [](const testing::TestParamInfo<WayOut>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
