#pragma once

#include <string>
#include <string_view>
#include <utility>

namespace flashhost {

/// Why an operation of the component's core failed, in words for a log line, with the context
/// each caller adds on the way up, outermost first ("loading the module: e_lfanew 0x400 ...").
///
/// It has the shape and conventions of vorn::Error (bool or std::optional returns, `Error* error
/// = nullptr` last, Set and AddContext) but holds a std::string: the core has no Qt, so the same
/// sources build for Windows with mingw-w64. The Qt side turns it into a vorn::Error where it
/// calls the core (error_to_vorn.h).
class Error {
 public:
  Error() = default;
  explicit Error(std::string message) : m_message(std::move(message)) {}

  /// Sets *error when there is one; returns false, for `return Error::Set(error, ...);`.
  static bool Set(Error* error, std::string message);
  /// Puts `context` in front of *error's message, when there is an error to add it to.
  static void AddContext(Error* error, std::string_view context);

  bool isSet() const { return !m_message.empty(); }
  const std::string& message() const { return m_message; }
  void addContext(std::string_view context);

 private:
  std::string m_message;
};

}  // namespace flashhost
