#pragma once

#include <cstdint>

#include "flashhost/com_types.h"

namespace flashhost {

/// Where the component's Flash player objects come from. The component keeps one for the
/// whole process; every player control creates its player object through it.
class TFlashOCXCodeProvider {
 public:
  virtual ~TFlashOCXCodeProvider() = default;

  /// Creates a Flash player object and gives its `interfaceId` interface in *object.
  virtual HResult CreateInstance(const Guid& interfaceId, void** object) = 0;
  /// The packed version of the Flash module the objects come from; 0 when unknown.
  virtual std::uint32_t GetModuleVersion() const { return 0; }
};

}  // namespace flashhost
