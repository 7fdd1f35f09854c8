/*
 * Error helpers that write through an optional out-pointer; Set always returns false so a caller
 * can return its result directly.
 */
#include "flashhost/error.h"

namespace flashhost {

bool Error::Set(Error* error, std::string message) {
  if (error) *error = Error(std::move(message));
  return false;
}

void Error::AddContext(Error* error, std::string_view context) {
  if (error) error->addContext(context);
}

void Error::addContext(std::string_view context) {
  // For example, a message "bad file" with context "read" becomes "read: bad file"; an empty
  // message becomes the context alone.
  m_message =
      m_message.empty() ? std::string(context) : std::string(context) + ": " + std::move(m_message);
}

}  // namespace flashhost
