/*
 * Writes log lines to standard error, or to a test sink set through SetLogSink. Errors and
 * warnings always pass. Info lines pass only when VORN_LOG is "1" or "verbose", or when a sink is
 * set.
 */
#include "common/log.h"

#include <atomic>
#include <cstdio>

namespace vorn {
namespace {

std::atomic<LogSink> g_sink{nullptr};

bool Verbose() {
  // The variable is read, trimmed and lowercased once, on first use, so " Verbose " counts but
  // later changes to VORN_LOG are never seen.
  static const bool verbose = [] {
    const QByteArray value = qgetenv("VORN_LOG").trimmed().toLower();
    return value == "1" || value == "verbose";
  }();
  return verbose;
}

}  // namespace

bool LogChannel::Enabled(LogLevel level) {
  return level != LogLevel::Info || Verbose() || g_sink.load() != nullptr;
}

void LogChannel::Write(LogLevel level, const QString& message) const {
  // A set sink takes every line, info included, and nothing then reaches standard error.
  if (const LogSink sink = g_sink.load()) {
    sink(level, m_name, message);
    return;
  }
  if (!Enabled(level)) return;
  // One write per line, so lines of two threads never interleave.
  const QByteArray line = QByteArray("vorn ") + m_name + ": " +
                          (level == LogLevel::Error ? "error: " : "") + message.toLocal8Bit() +
                          '\n';
  std::fwrite(line.constData(), 1, static_cast<size_t>(line.size()), stderr);
}

void SetLogSink(LogSink sink) { g_sink.store(sink); }

}  // namespace vorn
