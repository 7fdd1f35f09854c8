#pragma once

#include <QString>

#include "flashhost/flash_host_component.h"

namespace flashhost {

/// The component's part of Linux: the installed engine in `engineFolder` is the registered
/// Flash module (InstalledEngineCodeProvider; reading its manifest is all start-up does with
/// it), and our URL scheme, whose memory folder serves the fake paths, takes urlmon's place:
/// it must have been registered with the web engine (flash::PrepareEngineProcess) before.
/// Qt's widgets are linked in: there is no user-interface library to load.
///
/// The engine has no volume of its own that the host sets: the component's volume (100) and
/// audio switch (on) are the engine's own full volume, and nothing changes them.
class EngineComponentPlatform final : public ComponentPlatform {
 public:
  explicit EngineComponentPlatform(QString engineFolder)
      : m_engineFolder(std::move(engineFolder)) {}

  std::unique_ptr<TFlashOCXCodeProvider> CreateCodeProvider() override;
  std::string CurrentDirectory() override;
  /// False, "our URL scheme vorn is not registered with the web engine", when it is not.
  bool OpenUrlLibrary(Error* error) override;
  bool OpenUserInterfaceLibrary(Error*) override { return true; }
  void CloseLibraries() override {}

 private:
  QString m_engineFolder;
};

}  // namespace flashhost
