#pragma once

#include <windows.h>

#include <cstring>

#include "flashhost/com_types.h"

namespace flashhost::win32 {

/// The system's GUID of an identifier of the core, which has the same layout.
inline GUID ToGuid(const Guid& id) {
  static_assert(sizeof(GUID) == sizeof(Guid));
  GUID guid;
  std::memcpy(&guid, &id, sizeof guid);
  return guid;
}

}  // namespace flashhost::win32
