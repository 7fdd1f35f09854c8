#pragma once

#include <QString>
#include <utility>

namespace vorn {

/// Why a fallible operation failed, in words for a log line: what went wrong, with the context
/// each caller adds on the way up, outermost first ("saving \"slot1\": cannot write ...").
///
/// Operations that can fail return bool or std::optional and take `Error* error = nullptr` last;
/// a caller that does not care passes nothing.
class Error {
 public:
  Error() = default;
  explicit Error(QString message) : m_message(std::move(message)) {}

  /// `what` and the system's text for `errorNumber` (an errno value).
  static Error FromErrno(const QString& what, int errorNumber);

  /// Sets *error when there is one; returns false, for `return Error::Set(error, ...);`.
  static bool Set(Error* error, QString message);
  static bool SetErrno(Error* error, const QString& what, int errorNumber);
  /// Puts `context` in front of *error's message, when there is an error to add it to.
  static void AddContext(Error* error, const QString& context);

  bool isSet() const { return !m_message.isEmpty(); }
  const QString& message() const { return m_message; }
  void addContext(const QString& context);

 private:
  QString m_message;
};

}  // namespace vorn
