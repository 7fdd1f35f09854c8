#pragma once

#include <QFile>
#include <QString>
#include <memory>

namespace bridge {

/// Opt-in log of every request crossing the bridge, one line each: "> " to the movie, "< " from
/// it. Backslash, CR and LF are written as `\\`, `\r`, `\n`. The file is appended to and
/// flushed per line, so several runs can share it and a reader sees lines as they happen.
class ProtocolTrace {
 public:
  /// A trace into the file named by VORN_TRACE; nullptr when unset, empty or not openable.
  static std::unique_ptr<ProtocolTrace> FromEnvironment();

  /// Appends to `path`. If it cannot be opened, says so once on stderr and traces nothing.
  explicit ProtocolTrace(const QString& path);
  ProtocolTrace(const ProtocolTrace&) = delete;
  ProtocolTrace& operator=(const ProtocolTrace&) = delete;

  /// Whether lines reach the file.
  bool IsOpen() const;
  /// Records a request the host sends to the movie.
  void ToMovie(const QString& request);
  /// Records a request the movie sends to the host.
  void FromMovie(const QString& request);

 private:
  void WriteLine(QStringView prefix, const QString& request);

  QFile m_file;
};

}  // namespace bridge
