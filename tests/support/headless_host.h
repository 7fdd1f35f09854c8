#pragma once

#include <QString>
#include <memory>

#include "app/save_store.h"
#include "app/startup_values.h"
#include "app/tfrmmain.h"
#include "fake_flash_object.h"
#include "fake_main_window.h"
#include "fake_speech.h"
#include "manual_clock.h"

namespace test {

/// The second front end of the main window's logic, with no display: TfrmMain on fakes of the
/// window, the screen, the display surface, the desktop (whose boxes go to the log), the Flash
/// object and speech, on a manual clock, and on the real save store below a data folder of the
/// caller's. Unit tests, the fuzz target and the benchmarks run the core through it; the parts
/// are public for them to script and inspect.
class HeadlessHost {
 public:
  /// The movie "data" is looked for in `executableFolder`; the saves go below `dataFolder`.
  HeadlessHost(const QString& executableFolder, const QString& dataFolder);
  ~HeadlessHost();
  HeadlessHost(const HeadlessHost&) = delete;
  HeadlessHost& operator=(const HeadlessHost&) = delete;

  /// A new main window on `startup` and the parts as they are now, after its FormCreate. The
  /// window before it goes first: one window at a time owns the Flash object's handlers.
  app::TfrmMain& Create();
  /// The window Create() made last.
  app::TfrmMain& form() { return *m_form; }

  app::StartupValues startup;
  FakeFormWindow window;
  FakeFlashObject flash;
  FakeDisplaySurface surface;
  FakeScreen screen;
  FakeShell shell;
  FakeSpeech speech;
  ManualClock clock;
  app::DiskSaveStore saves;

 private:
  QString m_executableFolder;
  std::unique_ptr<app::TfrmMain> m_form;
};

}  // namespace test
