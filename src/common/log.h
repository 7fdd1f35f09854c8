#pragma once

#include <QString>

// The program's log: one line per event, on standard error, each with the channel of the area
// that wrote it ("vorn storage: ..."). Quiet by default: errors and warnings only. With
// VORN_LOG=verbose (or 1) the info lines show too, among them every failure the program drops
// on purpose (a malformed request of the movie, a call the movie was not ready for).
namespace vorn {

enum class LogLevel { Error, Warning, Info };

/// A named area of the program. Declare one per file, at namespace scope:
///   constexpr vorn::LogChannel kLog{"storage"};
///   kLog.Warning(u"the save \"%1\" was not written: %2"_s.arg(name, error.message()));
class LogChannel {
 public:
  constexpr explicit LogChannel(const char* name) : m_name(name) {}

  void Error(const QString& message) const { Write(LogLevel::Error, message); }
  void Warning(const QString& message) const { Write(LogLevel::Warning, message); }
  /// What happened as the program meant it to, and what it dropped on purpose, and why.
  void Info(const QString& message) const { Write(LogLevel::Info, message); }

  void Write(LogLevel level, const QString& message) const;
  /// Whether lines of `level` are written at all; for messages that are costly to build.
  static bool Enabled(LogLevel level);

 private:
  const char* m_name;
};

/// Where the lines go instead of standard error, until reset with nullptr; for tests.
using LogSink = void (*)(LogLevel level, const char* channel, const QString& message);
void SetLogSink(LogSink sink);

}  // namespace vorn
