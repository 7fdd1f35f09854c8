/*
 * Supplies the engine platform's parts to the component: a code provider for the installed engine
 * folder, and the process's current directory as UTF-8. It also checks that the content URL scheme
 * was registered with the web engine.
 */
#include "flashhost/engine/engine_component_platform.h"

#include <QDir>
#include <QWebEngineUrlScheme>

#include "flashhost/engine/installed_engine_code_provider.h"
#include "platform/flash/engine_setup.h"

namespace flashhost {

std::unique_ptr<TFlashOCXCodeProvider> EngineComponentPlatform::CreateCodeProvider() {
  return std::make_unique<InstalledEngineCodeProvider>(m_engineFolder);
}

std::string EngineComponentPlatform::CurrentDirectory() {
  return QDir::currentPath().toStdString();
}

bool EngineComponentPlatform::OpenUrlLibrary(Error* error) {
  // An unknown name gives a default scheme whose name is empty, which is how a missing
  // registration shows.
  if (QWebEngineUrlScheme::schemeByName(flash::kContentScheme).name().isEmpty()) {
    return Error::Set(error, std::string("our URL scheme ") + flash::kContentScheme +
                                 " is not registered with the web engine");
  }
  return true;
}

}  // namespace flashhost
