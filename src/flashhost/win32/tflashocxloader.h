#pragma once

#include "flashhost/tdllloader.h"

namespace flashhost::win32 {

/// The loader of the Flash module: nine of its imports, asked for by name, get the replacements
/// of import_hooks.h; every other import, and any import by ordinal, is the library's own.
class TFlashOCXLoader : public TDLLLoader {
 public:
  using TDLLLoader::TDLLLoader;

 protected:
  /// The replacement of the procedure whose name is exactly (letter case included) one of
  /// CreateURLMoniker, RegisterClassExA, CreateWindowExA, LoadCursorA, LoadMenuA, waveOutWrite,
  /// waveOutOpen, FlushInstructionCache and CreateFileA, whatever library it comes from.
  std::optional<std::uint64_t> InterceptImport(const std::string& library,
                                               const ImportedProcedure& procedure) override;
};

}  // namespace flashhost::win32
