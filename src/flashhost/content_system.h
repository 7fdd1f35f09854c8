#pragma once

#include <cstdint>
#include <string>

#include "flashhost/com_types.h"

namespace flashhost {

/// A file handle of the platform's: a HANDLE on Windows.
using FileHandle = std::intptr_t;
/// INVALID_HANDLE_VALUE: no file was opened.
inline constexpr FileHandle kInvalidFileHandle = -1;

/// One bind of the player that the content manager may pass on to the system: the platform
/// keeps what the player bound with (bind context, left moniker, interface, out object) and
/// the context moniker of the player's URL moniker. Text is UTF-8.
class SystemBinding {
 public:
  virtual ~SystemBinding() = default;

  /// Binds `url` to storage through the system's own URL moniker, made for the context moniker
  /// and `url`, with the player's arguments: S_OK or MK_S_ASYNCHRONOUS when it bound, anything
  /// else when no moniker could be made or the bind failed.
  virtual HResult BindToStorage(const std::string& url) = 0;
};

/// One file open of the Flash module (the arguments of its CreateFileA), which the platform
/// keeps. Text is UTF-8.
class SystemFileOpen {
 public:
  virtual ~SystemFileOpen() = default;

  /// Opens `path` with the call's other arguments.
  virtual FileHandle Open(const std::string& path) = 0;
  /// Opens the file name as it was passed in, with every argument of the call unchanged.
  virtual FileHandle OpenAsPassed() = 0;
};

}  // namespace flashhost
