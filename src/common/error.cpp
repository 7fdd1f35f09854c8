/*
 * Builds and chains failure messages. The static helpers fill an Error only when the caller passed
 * one, and they always return false, so a failing function can end with `return Error::Set(...)`.
 */
#include "common/error.h"

#include <cstring>

namespace vorn {

Error Error::FromErrno(const QString& what, int errorNumber) {
  return Error(what + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(errorNumber)));
}

bool Error::Set(Error* error, QString message) {
  if (error) *error = Error(std::move(message));
  return false;
}

bool Error::SetErrno(Error* error, const QString& what, int errorNumber) {
  if (error) *error = FromErrno(what, errorNumber);
  return false;
}

void Error::AddContext(Error* error, const QString& context) {
  if (error) error->addContext(context);
}

void Error::addContext(const QString& context) {
  // Context goes in front, joined by ": ". For example, "saving" before "cannot write" gives
  // "saving: cannot write". An empty message becomes the context alone, with no dangling
  // separator.
  m_message = m_message.isEmpty() ? context : context + QStringLiteral(": ") + m_message;
}

}  // namespace vorn
