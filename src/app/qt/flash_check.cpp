#include "app/qt/flash_check.h"

#include <optional>

#include "flashhost/flash_version.h"
#include "platform/flash/engine_manifest.h"

namespace app {

quint32 InstalledFlashVersion(const flash::EngineManifest& manifest) {
  const std::optional<flashhost::FileVersion> version =
      flashhost::ParseFileVersion(manifest.flashVersion);
  return version ? flashhost::PackVersion(version->ms, version->ls) : 0;
}

bool CheckFlash(const QString& engineFolder, vorn::Error* error) {
  const std::optional<flash::EngineManifest> manifest =
      flash::ReadEngineManifest(engineFolder, error);
  if (!manifest) return false;
  // The version is asked only of an engine that is there.
  const quint8 major = flashhost::MajorVersion(InstalledFlashVersion(*manifest));
  if (major >= kMinimumFlashMajor) return true;
  return vorn::Error::Set(
      error, QString("the engine presents Flash version \"%1\", major version %2 is below %3")
                 .arg(manifest->flashVersion)
                 .arg(major)
                 .arg(kMinimumFlashMajor));
}

}  // namespace app
