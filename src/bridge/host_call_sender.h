#pragma once

#include <QString>

namespace bridge {

class TShockwaveFlashEx;

/// The one way the host calls into the movie: fire and forget, and silent once the main
/// window is closing (the movie may already be torn down by then).
class HostCallSender {
 public:
  /// `flash` must outlive this; `closing` is the main window's flag, nullptr for never.
  HostCallSender(TShockwaveFlashEx& flash, const bool* closing);

  /// Calls the movie with `request` and drops the reply; does nothing while closing.
  void Send(const QString& request);

 private:
  TShockwaveFlashEx& m_flash;
  const bool* m_closing;
};

}  // namespace bridge
