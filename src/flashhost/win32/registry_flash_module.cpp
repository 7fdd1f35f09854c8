/*
 * Finds and opens the Flash module Windows has registered. Path reads the default value of the
 * class's InprocServer32 key into a fixed buffer. It expands a REG_EXPAND_SZ value and returns the
 * path as UTF-8, or nullopt with a message naming the key when the value is too long, missing, not
 * text or empty. Open passes the path to HandleByteStream for shared reading.
 */
#include "flashhost/win32/registry_flash_module.h"

#include <windows.h>

#include "flashhost/win32/handle_byte_stream.h"
#include "flashhost/win32/win32_text.h"

namespace flashhost::win32 {

namespace {

constexpr wchar_t kInprocServerKey[] =
    L"CLSID\\{D27CDB6E-AE6D-11cf-96B8-444553540000}\\InprocServer32";
// The full key name is used only in messages; the key itself is opened relative to
// HKEY_CLASSES_ROOT.
constexpr const char* kInprocServerKeyName =
    "HKEY_CLASSES_ROOT\\CLSID\\{D27CDB6E-AE6D-11cf-96B8-444553540000}\\InprocServer32";
// MAX_PATH characters and the terminating zero.
constexpr DWORD kPathCharacters = 261;

}  // namespace

std::optional<std::string> RegistryFlashModule::Path(Error* error) const {
  const std::string keyName = kInprocServerKeyName;
  HKEY key = nullptr;
  LSTATUS status = RegOpenKeyExW(HKEY_CLASSES_ROOT, kInprocServerKey, 0, KEY_QUERY_VALUE, &key);
  if (status != ERROR_SUCCESS) {
    Error::Set(error, "no Flash class is registered: " + keyName +
                          " cannot be opened: " + SystemErrorText(static_cast<DWORD>(status)));
    return std::nullopt;
  }
  wchar_t path[kPathCharacters] = {};
  DWORD type = 0;
  // The size is in bytes, not characters: 261 wide characters are 522 bytes.
  DWORD size = sizeof path;
  status = RegQueryValueExW(key, nullptr, nullptr, &type, reinterpret_cast<BYTE*>(path), &size);
  // The key is closed before the checks, so none of the returns below leaves it open.
  RegCloseKey(key);
  // A stored value need not end in a zero: one that fills the buffer without it is too long.
  if (status == ERROR_MORE_DATA || (status == ERROR_SUCCESS && path[kPathCharacters - 1] != 0)) {
    Error::Set(error, "the module path in " + keyName + " is longer than " +
                          std::to_string(kPathCharacters - 1) + " characters");
    return std::nullopt;
  }
  if (status != ERROR_SUCCESS) {
    Error::Set(error,
               keyName + " has no module path: " + SystemErrorText(static_cast<DWORD>(status)));
    return std::nullopt;
  }
  if (type != REG_SZ && type != REG_EXPAND_SZ) {
    Error::Set(error, "the module path in " + keyName + " is not text (registry type " +
                          std::to_string(type) + ")");
    return std::nullopt;
  }
  std::wstring module(path);
  if (type == REG_EXPAND_SZ) {
    wchar_t expanded[kPathCharacters] = {};
    // The return counts the terminating zero, so 261 still fits and 262 or more did not; 0 is a
    // failure of its own.
    const DWORD length = ExpandEnvironmentStringsW(path, expanded, kPathCharacters);
    if (length == 0 || length > kPathCharacters) {
      Error::Set(error, "the module path in " + keyName + ", \"" + WideToUtf8(module) +
                            "\", is longer than " + std::to_string(kPathCharacters - 1) +
                            " characters once expanded");
      return std::nullopt;
    }
    module = expanded;
  }
  // An empty REG_SZ, or one whose variables expand to nothing, ends here.
  if (module.empty()) {
    Error::Set(error, "the module path in " + keyName + " is empty");
    return std::nullopt;
  }
  return WideToUtf8(module);
}

std::unique_ptr<ByteStream> RegistryFlashModule::Open(const std::string& path, Error* error) const {
  return HandleByteStream::OpenForSharedReading(path, error);
}

}  // namespace flashhost::win32
