#pragma once

#include <string>
#include <string_view>
#include <utility>

#include "flashhost/com_types.h"

namespace flashhost {

/// Why an operation of the component's core failed, in words for a log line, with the context
/// each caller adds on the way up, outermost first ("loading the module: e_lfanew 0x400 ...").
///
/// It has the shape and conventions of vorn::Error (bool or std::optional returns, `Error* error
/// = nullptr` last, Set and AddContext) but holds a std::string: the core has no Qt, so the same
/// sources build for Windows with mingw-w64. The Qt side turns it into a vorn::Error where it
/// calls the core (error_to_vorn.h).
///
/// A failure of a COM object also carries the object's result code; the player control's
/// forwards throw it (flash_forwards.h), as the component's OLE errors always were raised.
class Error {
 public:
  Error() = default;
  explicit Error(std::string message, HResult code = kEFail)
      : m_message(std::move(message)), m_code(code) {}

  /// Sets *error when there is one; returns false, for `return Error::Set(error, ...);`.
  static bool Set(Error* error, std::string message);
  /// Puts `context` in front of *error's message, when there is an error to add it to.
  static void AddContext(Error* error, std::string_view context);

  bool isSet() const { return !m_message.empty(); }
  const std::string& message() const { return m_message; }
  /// The result code of the failure: the object's own when an object failed, else E_FAIL.
  HResult code() const { return m_code; }
  void addContext(std::string_view context);

 private:
  std::string m_message;
  HResult m_code = kEFail;
};

}  // namespace flashhost
