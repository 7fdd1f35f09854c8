/*
 * Decides whether the Flash engine can run the game movie: its manifest must be readable, and the
 * Flash version its installed engine reports must have a major number of at least
 * kMinimumFlashMajor.
 */
#include "app/qt/flash_check.h"

#include <optional>

#include "flashhost/engine/installed_engine_code_provider.h"
#include "flashhost/flash_version.h"
#include "platform/flash/engine_manifest.h"

namespace app {

bool CheckFlash(const QString& engineFolder, vorn::Error* error) {
  const std::optional<flash::EngineManifest> manifest =
      flash::ReadEngineManifest(engineFolder, error);
  if (!manifest) return false;
  // The version is asked only of an engine that is there.
  vorn::Error versionError;
  const quint8 major =
      flashhost::MajorVersion(flashhost::InstalledEngineFlashVersion(*manifest, &versionError));
  // A major of 10 or more passes even when reading the version set versionError.
  if (major >= kMinimumFlashMajor) return true;
  // Below the minimum, a failed version read is reported with context; otherwise the message names
  // the version text and both numbers.
  if (versionError.isSet()) {
    if (error) *error = versionError;
    vorn::Error::AddContext(error, "the engine's Flash version is not a version");
    return false;
  }
  return vorn::Error::Set(
      error, QString("the engine presents Flash version \"%1\", major version %2 is below %3")
                 .arg(manifest->flashVersion)
                 .arg(major)
                 .arg(kMinimumFlashMajor));
}

}  // namespace app
