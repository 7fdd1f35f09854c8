/*
 * Turns a module stream into a provider: the loader maps the module, its DllGetClassObject export
 * becomes the entry CreateInstance calls, and the version is read from the mapped image. The
 * provider keeps the loader only once Load has succeeded, and drops it again when the export is
 * missing. A failed version read leaves the provider ready, with LoadError telling why the version
 * is missing.
 */
#include "flashhost/tflashocxcodeproviderbasedonstream.h"

#include <exception>

#include "flashhost/pe_version.h"

namespace flashhost {

TFlashOCXCodeProviderBasedOnStream::TFlashOCXCodeProviderBasedOnStream(
    ByteStream* stream, std::unique_ptr<TDLLLoader> loader, const Locales& locales) {
  LoadFromStream(stream, std::move(loader), locales);
}

void TFlashOCXCodeProviderBasedOnStream::LoadFromStream(ByteStream* stream,
                                                        std::unique_ptr<TDLLLoader> loader,
                                                        const Locales& locales) {
  if (!stream) {
    m_loadError = Error("no module stream");
    return;
  }
  try {
    // On failure the loader, never moved, is destroyed when this returns; it holds nothing, as a
    // failed Load releases what it had obtained.
    if (!loader->Load(*stream, &m_loadError)) {
      m_loadError.addContext("loading the Flash module");
      return;
    }
    // Taken before the export lookup, so the mapped image the export points into stays owned here.
    m_loader = std::move(loader);
    m_classObjectEntry = m_loader->FindExport("DllGetClassObject", &m_loadError);
    if (!m_classObjectEntry) {
      m_loadError.addContext("the Flash module");
      // Unloads the module again, so the provider stays empty.
      m_loader.reset();
      return;
    }
    m_version = ReadImageVersion(m_loader->Image(), locales, &m_loadError);
    if (m_loadError.isSet()) m_loadError.addContext("the Flash module's version");
  } catch (const std::exception& e) {
    m_loadError = Error(std::string("loading the Flash module: ") + e.what());
  }
}

TFlashOCXCodeProviderBasedOnStream::~TFlashOCXCodeProviderBasedOnStream() {
  try {
    m_loader.reset();
  } catch (...) {
    // Unloading runs the module's detach code; whatever it throws ends here, as the process
    // is going anyway.
  }
}

HResult TFlashOCXCodeProviderBasedOnStream::CreateInstance(const Guid& interfaceId, void** object) {
  HResult result = kEFail;
  if (!m_classObjectEntry) return result;
  try {
    result = m_loader->Services().CreateFromClassObject(m_classObjectEntry, kFlashClassId,
                                                        interfaceId, object);
  } catch (...) {
    // The module's code threw; the caller learns it from the result and the empty slot.
  }
  return result;
}

}  // namespace flashhost
