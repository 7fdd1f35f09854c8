/*
 * Reads the installed engine's manifest to learn the packed Flash version it presents, and hands
 * out engine-backed Flash objects. The constructor records any failure in m_loadError instead of
 * throwing, and IsReady looks only at that error, so CreateInstance refuses to create anything
 * once the manifest could not be read or parsed.
 */
#include "flashhost/engine/installed_engine_code_provider.h"

#include "flashhost/error_to_vorn.h"
#include "flashhost/flash_version.h"
#include "platform/flash/engine_manifest.h"
#include "platform/flash/ruffle_flash_object.h"

namespace flashhost {

std::uint32_t InstalledEngineFlashVersion(const flash::EngineManifest& manifest,
                                          vorn::Error* error) {
  Error parseError;
  const std::optional<FileVersion> version =
      ParseFileVersion(manifest.flashVersion.toStdString(), &parseError);
  // A flashVersion that does not parse gives 0, which GetModuleVersion then reports.
  if (!version) {
    if (error) *error = ToVornError(parseError);
    return 0;
  }
  return PackVersion(version->ms, version->ls);
}

InstalledEngineCodeProvider::InstalledEngineCodeProvider(const QString& engineFolder)
    : m_engineFolder(engineFolder) {
  const std::optional<flash::EngineManifest> manifest =
      flash::ReadEngineManifest(engineFolder, &m_loadError);
  if (!manifest) return;
  // A version parse failure goes into the same m_loadError, so a manifest with a bad flashVersion
  // also leaves the provider not ready.
  m_version = InstalledEngineFlashVersion(*manifest, &m_loadError);
}

HResult InstalledEngineCodeProvider::CreateInstance(const Guid& interfaceId, void** object) {
  // Clearing first leaves *object nullptr on every failure path below.
  if (object) *object = nullptr;
  if (!IsReady() || !object) return kEFail;
  if (interfaceId != kOleObjectId) return kENoInterface;
  flash::FlashObject* created = new flash::RuffleFlashObject(nullptr, m_engineFolder);
  *object = created;
  return kSOk;
}

}  // namespace flashhost
