/*
 * Builds the main window over the host's fakes, manual clock and save store, then runs its
 * creation step; each call replaces the window made before.
 */
#include "headless_host.h"

namespace test {

HeadlessHost::HeadlessHost(const QString& executableFolder, const QString& dataFolder)
    : saves(dataFolder), m_executableFolder(executableFolder) {}

HeadlessHost::~HeadlessHost() = default;

app::TfrmMain& HeadlessHost::Create() {
  // The old window is destroyed first because one window at a time owns the Flash object's
  // handlers; assigning the new pointer alone would build the new window while the old one still
  // lived.
  m_form.reset();
  m_form =
      std::make_unique<app::TfrmMain>(app::MainWindowParts{.window = window,
                                                           .flash = flash,
                                                           .DXDraw1 = surface,
                                                           .screen = screen,
                                                           .shell = shell,
                                                           .saves = saves,
                                                           .timers = clock.factory(),
                                                           .speech = &speech,
                                                           .executableFolder = m_executableFolder},
                                      startup);
  // Creation runs on the startup values and fakes as they stand now, so a test scripts them before
  // calling Create().
  m_form->FormCreate();
  return *m_form;
}

}  // namespace test
