// vorn: plays the game movie `data` that lies beside the executable.
#include <QApplication>
#include <QMessageBox>
#include <cstring>
#include <memory>

#include "app/qt/game_definition.h"
#include "app/qt/main_window_widget.h"
#include "app/qt/qt_timer.h"
#include "app/qt/startup.h"
#include "app/save_store.h"
#include "app/tfrmmain.h"
#include "bridge/protocol_trace.h"
#include "common/log.h"
#include "flashhost/engine/engine_component_platform.h"
#include "flashhost/flash_host_component.h"
#include "media/qt_speech.h"
#include "platform/desktop/folders.h"
#include "platform/desktop/key_repeat.h"
#include "platform/desktop/window_coverage.h"
#include "platform/desktop/window_system.h"
#include "platform/display/compositor_display_surface.h"
#include "platform/display/xrandr_display_surface.h"
#include "platform/flash/engine_manifest.h"
#include "platform/flash/engine_setup.h"
#include "platform/flash/ruffle_flash_object.h"

namespace {

// The program between the Flash hosting component's start-up and its shutdown: everything in
// here, the start-up's player control included, is gone before the component's objects go.
int RunGame(QApplication& app, flashhost::FlashHostComponent& component) {
  // Start-up comes before any window. Without a usable Flash engine it has shown the warning,
  // and the game never starts.
  const app::StartupOutcome startup = app::RunStartup(
      QApplication::arguments().mid(1), *component.ContentManager(), component.CodeProvider());
  if (!startup.flashUsable) return 0;

  // Without a data folder the saves have no place; the game does not start rather than lose
  // them or scatter them over the file system.
  vorn::Error noDataFolder;
  const QString dataFolder = startup.values.config.sharedDir
                                 ? desktop::SharedDataFolder(&noDataFolder)
                                 : desktop::PerUserDataFolder(&noDataFolder);
  if (dataFolder.isEmpty()) {
    vorn::LogChannel("app").Error(noDataFolder.message());
    app::LogDialog(noDataFolder.message());
    QMessageBox::critical(nullptr, QApplication::applicationDisplayName(), noDataFolder.message());
    return 1;
  }

  // Escape and Alt+Enter act once per press, however long a key is held.
  desktop::SendKeyRepeatsAsPresses();
  const auto trace = bridge::ProtocolTrace::FromEnvironment();
  app::MainWindowWidget window;
  flash::RuffleFlashObject flashObject(&window, flash::EngineFolder());
  // Behind other windows the movie plays on, but its frames need not be drawn.
  desktop::WindowCoverage coverage(&window, [&](bool covered) { flashObject.setCovered(covered); });
  std::unique_ptr<display::DisplaySurface> surface;
  if (desktop::RunsOnX11())
    surface = std::make_unique<display::XRandrDisplaySurface>(&window);
  else
    surface = std::make_unique<display::CompositorDisplaySurface>(&window);
  media::QtSpeech speech;
  app::QtScreen screen;
  app::QtShell shell(&window);
  app::DiskSaveStore saves(dataFolder);
  app::TfrmMain form(app::MainWindowParts{window, flashObject, *surface, screen, shell, saves,
                                          app::QtTimerFactory(), &speech,
                                          QCoreApplication::applicationDirPath(), trace.get()},
                     startup.values);
  window.setForm(&form);
  form.FormCreate();
  window.show();
  const int code = app.exec();
  window.setForm(nullptr);
  return code;
}

}  // namespace

int main(int argc, char** argv) {
  // Asked for the game definition alone, the program prints it and starts nothing, so that an
  // installer or a package check can ask without a display.
  if (argc == 2 && std::strcmp(argv[1], app::kGameDefinitionOption) == 0)
    return app::PrintGameDefinition();
  desktop::ChooseWindowSystemForThisProcess();
  flash::PrepareEngineProcess();
  QApplication app(argc, argv);
  desktop::LogWhatTheDesktopLacks();
  // The Flash hosting component starts before the program's own start-up and shuts down after
  // it; what it cannot start without ends the program's start.
  flashhost::FlashHostComponent& component = flashhost::FlashHostComponent::Process();
  flashhost::Error componentError;
  if (!component.Startup(
          std::make_unique<flashhost::EngineComponentPlatform>(flash::EngineFolder()),
          &componentError)) {
    const QString message = QString::fromStdString(componentError.message());
    vorn::LogChannel("flashhost").Error(message);
    app::LogDialog(message);
    QMessageBox::critical(nullptr, QApplication::applicationDisplayName(), message);
    return 1;
  }
  const int code = RunGame(app, component);
  component.Shutdown();
  return code;
}
