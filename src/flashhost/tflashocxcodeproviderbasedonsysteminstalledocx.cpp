#include "flashhost/tflashocxcodeproviderbasedonsysteminstalledocx.h"

#include <exception>
#include <optional>
#include <string>

namespace flashhost {

TFlashOCXCodeProviderBasedOnSystemInstalledOCX::TFlashOCXCodeProviderBasedOnSystemInstalledOCX(
    const RegisteredFlashModule& registered, std::unique_ptr<TDLLLoader> loader,
    const Locales& locales) {
  Error error;
  try {
    const std::optional<std::string> path = registered.Path(&error);
    if (!path) {
      error.addContext("finding the installed Flash module");
      SetLoadError(std::move(error));
      return;
    }
    std::unique_ptr<ByteStream> file = registered.Open(*path, &error);
    std::optional<FileBuffer> bytes;
    if (file) bytes = ReadWholeStream(*file, kMaxImageSize, &error);
    if (!bytes) {
      error.addContext("reading the installed Flash module \"" + *path + "\"");
      SetLoadError(std::move(error));
      return;
    }
    // The module is in memory: the file is closed before it loads, and not kept open. (A
    // stream that holds its bytes in memory lends them instead, and has no file to close.)
    if (bytes->copy) file.reset();
    MemoryByteStream stream(bytes->View());
    LoadFromStream(&stream, std::move(loader), locales);
  } catch (const std::exception& e) {
    SetLoadError(Error(std::string("reading the installed Flash module: ") + e.what()));
  }
}

}  // namespace flashhost
