/*
 * Checks that Error puts each context added on the way up in front of its message, joined by ": ",
 * and that its static setters accept a null Error. Also checks that a LogChannel line reaches the
 * sink set with SetLogSink with its level, channel and message.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "common/error.h"
#include "common/log.h"
#include "qstring_printer.h"

namespace vorn {
namespace {

TEST(Error, ContextGoesInFrontOnTheWayUp) {
  Error error;
  // SetErrno returns false and appends the strerror text after ": ", giving "cannot write "slot1":
  // <text>" before the context is put in front.
  EXPECT_FALSE(Error::SetErrno(&error, "cannot write \"slot1\"", ENOSPC));
  Error::AddContext(&error, "saving for the movie");
  EXPECT_EQ(error.message(), QString("saving for the movie: cannot write \"slot1\": ") +
                                 QString::fromLocal8Bit(std::strerror(ENOSPC)));
  // Callers that do not care pass nothing.
  EXPECT_FALSE(Error::Set(nullptr, "dropped"));
  Error::AddContext(nullptr, "nothing to add to");
}

struct Line {
  LogLevel level;
  QString channel;
  QString message;
};
std::vector<Line> g_lines;

TEST(Log, EachLineCarriesItsChannelAndLevel) {
  SetLogSink([](LogLevel level, const char* channel, const QString& message) {
    g_lines.push_back({level, channel, message});
  });
  constexpr LogChannel kStorage{"storage"};
  kStorage.Warning("the save was not written");
  LogChannel("bridge").Info("a request was dropped");
  SetLogSink(nullptr);
  ASSERT_EQ(g_lines.size(), 2u);
  EXPECT_EQ(g_lines[0].level, LogLevel::Warning);
  EXPECT_EQ(g_lines[0].channel, "storage");
  EXPECT_EQ(g_lines[1].level, LogLevel::Info);
  EXPECT_EQ(g_lines[1].message, "a request was dropped");
}

}  // namespace
}  // namespace vorn
