#pragma once

#include <cstdint>
#include <memory>

#include "flashhost/byte_stream.h"
#include "flashhost/error.h"
#include "flashhost/pe_resources.h"
#include "flashhost/tdllloader.h"
#include "flashhost/tflashocxcodeprovider.h"

namespace flashhost {

/// A provider over a Flash module read from a stream and mapped by the component's own loader.
/// It is either ready (the module is loaded and exports DllGetClassObject) or empty: then it
/// creates nothing and knows no version.
class TFlashOCXCodeProviderBasedOnStream : public TFlashOCXCodeProvider {
 public:
  /// Loads the module in `stream` with `loader` (an unloaded loader: the plain one, or one that
  /// hooks imports) and reads its version with `locales`. Nothing leaves the constructor: no
  /// stream (nullptr), an empty one, or any failure gives an empty provider, and LoadError
  /// says why.
  TFlashOCXCodeProviderBasedOnStream(ByteStream* stream, std::unique_ptr<TDLLLoader> loader,
                                     const Locales& locales);
  /// Unloads the module; every object created through the provider must be released by then.
  ~TFlashOCXCodeProviderBasedOnStream() override;

  /// Through the module's DllGetClassObject and the Flash class's factory; E_FAIL when empty.
  HResult CreateInstance(const Guid& interfaceId, void** object) override;
  /// The module's packed product version; 0 when empty or the module has none.
  std::uint32_t GetModuleVersion() const override { return m_version; }

  bool IsReady() const { return m_classObjectEntry != nullptr; }
  /// Why the provider is empty, or why the version is 0; unset when neither.
  const Error& LoadError() const { return m_loadError; }

 protected:
  /// An empty provider, for a subclass that finds its module's stream first and then loads it
  /// with LoadFromStream.
  TFlashOCXCodeProviderBasedOnStream() = default;
  /// What the public constructor does with its arguments; once, on an empty provider.
  void LoadFromStream(ByteStream* stream, std::unique_ptr<TDLLLoader> loader,
                      const Locales& locales);
  /// Why the subclass found no stream to load.
  void SetLoadError(Error error) { m_loadError = std::move(error); }

 private:
  void* m_classObjectEntry = nullptr;
  std::unique_ptr<TDLLLoader> m_loader;
  std::uint32_t m_version = 0;
  Error m_loadError;
};

}  // namespace flashhost
