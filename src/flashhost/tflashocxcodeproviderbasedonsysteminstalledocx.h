#pragma once

#include <memory>

#include "flashhost/pe_resources.h"
#include "flashhost/registered_flash_module.h"
#include "flashhost/tdllloader.h"
#include "flashhost/tflashocxcodeproviderbasedonstream.h"

namespace flashhost {

/// The provider over the Flash module the system has registered: the module's file is read
/// whole into memory and closed, then loaded as the stream provider loads a stream. A missing
/// registration or an unreadable file gives an empty provider, and LoadError says why.
class TFlashOCXCodeProviderBasedOnSystemInstalledOCX : public TFlashOCXCodeProviderBasedOnStream {
 public:
  /// Nothing leaves the constructor. `loader` and `locales` as for the stream provider.
  TFlashOCXCodeProviderBasedOnSystemInstalledOCX(const RegisteredFlashModule& registered,
                                                 std::unique_ptr<TDLLLoader> loader,
                                                 const Locales& locales);
};

}  // namespace flashhost
