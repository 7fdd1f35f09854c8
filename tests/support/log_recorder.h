#pragma once

#include <QString>
#include <QStringList>
#include <cassert>
#include <string>
#include <vector>

#include "common/log.h"

namespace test {

/// Takes the log's lines while it lives, instead of standard error, so a test can check what
/// was logged; every level is taken, the quiet ones too. One at a time.
class LogRecorder {
 public:
  struct Line {
    vorn::LogLevel level;
    std::string channel;
    QString message;
  };

  LogRecorder() {
    assert(!s_current);
    s_current = this;
    vorn::SetLogSink([](vorn::LogLevel level, const char* channel, const QString& message) {
      s_current->lines.push_back({level, channel, message});
    });
  }
  ~LogRecorder() {
    vorn::SetLogSink(nullptr);
    s_current = nullptr;
  }
  LogRecorder(const LogRecorder&) = delete;
  LogRecorder& operator=(const LogRecorder&) = delete;

  /// The messages of the lines of `level`, in order.
  QStringList Messages(vorn::LogLevel level) const {
    QStringList messages;
    for (const Line& line : lines) {
      if (line.level == level) messages << line.message;
    }
    return messages;
  }

  std::vector<Line> lines;

 private:
  static inline LogRecorder* s_current = nullptr;
};

}  // namespace test
