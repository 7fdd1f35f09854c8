// vorn: plays the game movie `data` that lies beside the executable.
#include <QApplication>
#include <QDir>
#include <QWidget>
#include <memory>

#include "app/startup.h"
#include "bridge/host_call_sender.h"
#include "bridge/invoke_request.h"
#include "bridge/protocol_trace.h"
#include "bridge/tshockwaveflashex.h"
#include "platform/flash/engine_setup.h"
#include "platform/flash/ruffle_flash_object.h"

int main(int argc, char** argv) {
  flash::PrepareEngineProcess();
  QApplication app(argc, argv);
  // Start-up comes before any window. Without a usable Flash engine it has shown the warning,
  // and the game never starts; the main window reads `startup.values`.
  const app::StartupOutcome startup = app::RunStartup(QApplication::arguments().mid(1));
  if (!startup.flashUsable) return 0;

  QWidget window;
  window.setWindowTitle("vorn");
  window.setFixedSize(1366, 768);

  const auto trace = bridge::ProtocolTrace::FromEnvironment();
  flash::RuffleFlashObject flashObject(&window, flash::EngineFolder());
  bridge::TShockwaveFlashEx shockwaveFlash(flashObject, trace.get());
  bool closing = false;
  bridge::HostCallSender sender(shockwaveFlash, &closing);
  shockwaveFlash.OnRightClick = [&sender] { sender.Send(bridge::RightClickRequest()); };

  flashObject.setGeometry(QRect(0, 0, 1366, 768));
  flashObject.setScaleMode(3);
  flashObject.setMovie(QDir(QCoreApplication::applicationDirPath()).filePath("data"));
  window.show();
  const int code = app.exec();
  closing = true;
  return code;
}
