#pragma once

#include <QString>
#include <cstdint>
#include <optional>

#include "common/error.h"
#include "flashhost/tflashocxcodeprovider.h"

namespace flash {
struct EngineManifest;
}

// On Linux the Flash module the system has registered is the installed engine: the engine
// folder with its manifest and files, as the Flash check finds it. This is the component's
// system-installed code provider there.
namespace flashhost {

/// The packed Flash Player version the engine presents to movies, from its manifest; 0 when
/// the manifest's flashVersion is not a four-part version, and *error says what is wrong.
std::uint32_t InstalledEngineFlashVersion(const flash::EngineManifest& manifest,
                                          vorn::Error* error = nullptr);

class InstalledEngineCodeProvider final : public TFlashOCXCodeProvider {
 public:
  /// Reads the engine in `engineFolder` (its manifest and files). Nothing leaves the
  /// constructor: a missing or broken engine gives an empty provider, and LoadError says why.
  explicit InstalledEngineCodeProvider(const QString& engineFolder);

  /// With kOleObjectId: a new engine-backed Flash object (a flash::FlashObject without an owner
  /// widget, whose view stays hidden until whoever adopts it shows it; the caller owns it and
  /// deletes it) in *object, and S_OK. E_NOINTERFACE for any
  /// other id, E_FAIL when empty; *object is nullptr then. Needs a QApplication.
  HResult CreateInstance(const Guid& interfaceId, void** object) override;
  /// The packed version of the Flash the engine presents; 0 when empty.
  std::uint32_t GetModuleVersion() const override { return m_version; }

  bool IsReady() const { return !m_loadError.isSet(); }
  /// Why the provider is empty; unset when it is not.
  const vorn::Error& LoadError() const { return m_loadError; }

 private:
  QString m_engineFolder;
  std::uint32_t m_version = 0;
  vorn::Error m_loadError;
};

}  // namespace flashhost
