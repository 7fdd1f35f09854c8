#pragma once

#include "flashhost/registered_flash_module.h"

namespace flashhost::win32 {

/// The Flash module Windows has registered: the default value of
/// HKEY_CLASSES_ROOT\CLSID\{D27CDB6E-AE6D-11cf-96B8-444553540000}\InprocServer32, read into a
/// buffer of 261 characters (a longer path counts as none), with the environment variables of a
/// REG_EXPAND_SZ value expanded as COM does; the file is opened for reading while others may
/// read it too.
class RegistryFlashModule final : public RegisteredFlashModule {
 public:
  std::optional<std::string> Path(Error* error = nullptr) const override;
  std::unique_ptr<ByteStream> Open(const std::string& path, Error* error = nullptr) const override;
};

}  // namespace flashhost::win32
