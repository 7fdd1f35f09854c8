#pragma once

#include <memory>
#include <optional>
#include <string>

#include "flashhost/byte_stream.h"
#include "flashhost/error.h"

namespace flashhost {

/// Where the system keeps the Flash module it has registered, for
/// TFlashOCXCodeProviderBasedOnSystemInstalledOCX, which reads it whole and loads it. What each
/// platform answers:
/// - Windows (win32/registry_flash_module.h): the default value of the Flash class's
///   InprocServer32 key under HKEY_CLASSES_ROOT, a path of at most 260 characters; the file is
///   opened for reading while others may read it too.
/// - Linux: the installed engine (its folder, manifest and files, as the Flash check finds them)
///   is the registered module. It is no Windows module, so there the engine's own provider
///   (engine/installed_engine_code_provider.h) makes the objects and nothing answers this.
class RegisteredFlashModule {
 public:
  virtual ~RegisteredFlashModule() = default;

  /// The registered module's file, as UTF-8; std::nullopt, with the reason, when no module is
  /// registered or the registration cannot be read.
  virtual std::optional<std::string> Path(Error* error = nullptr) const = 0;
  /// Opens the file at `path` for reading; nullptr, with the reason, when it cannot be opened.
  /// The caller reads it whole and closes it at once.
  virtual std::unique_ptr<ByteStream> Open(const std::string& path,
                                           Error* error = nullptr) const = 0;
};

}  // namespace flashhost
