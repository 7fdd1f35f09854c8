/*
 * Checks the protocol trace, which writes each request as one UTF-8 line: "> " for what goes to
 * the movie and "< " for what comes from it. Backslashes are doubled and carriage returns and
 * newlines are escaped, so a request never spans two lines. Lines are appended to what the file
 * already held and can be read at once. A trace whose file does not open reports it and ignores
 * calls, and FromEnvironment builds one only when VORN_TRACE names a non-empty path.
 */
#include "bridge/protocol_trace.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "files.h"

namespace bridge {
namespace {

using test::ReadBytes;

TEST(ProtocolTrace, WritesOneEscapedUtf8LinePerRequestAndAppends) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString path = dir.filePath("trace.log");
  {
    QFile earlier(path);
    ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
    earlier.write("> from an earlier run\n");
  }

  ProtocolTrace first(path);
  ASSERT_TRUE(first.IsOpen());
  // Worked example: the characters a, backslash, b, CR, LF, c, backslash, n become a\\b\r\nc\\n.
  first.ToMovie(QString::fromUtf8("a\\b\r\nc\\n"));
  // Visible at once, while the trace is still open.
  EXPECT_EQ(ReadBytes(path), QByteArray("> from an earlier run\n> a\\\\b\\r\\nc\\\\n\n"));

  // A second trace on the same file appends as well, so lines from both objects land in the order
  // of the calls.
  ProtocolTrace second(path);
  second.FromMovie(QString::fromUtf8("<string>é 😀\t</string>"));
  first.FromMovie("");
  EXPECT_EQ(ReadBytes(path), QByteArray("> from an earlier run\n"
                                        "> a\\\\b\\r\\nc\\\\n\n"
                                        "< <string>\xC3\xA9 \xF0\x9F\x98\x80\t</string>\n"
                                        "< \n"));
}

TEST(ProtocolTrace, UnopenableFileTracesNothing) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  // Both calls below must return quietly.
  ProtocolTrace trace(dir.path());  // a folder cannot be opened for writing
  EXPECT_FALSE(trace.IsOpen());
  trace.ToMovie("<invoke/>");
  trace.FromMovie("<invoke/>");
}

TEST(ProtocolTrace, FromEnvironmentFollowsVornTrace) {
  // The variable and whether it existed are both kept, so the environment can be restored for
  // later tests.
  const QByteArray saved = qgetenv("VORN_TRACE");
  const bool was_set = qEnvironmentVariableIsSet("VORN_TRACE");
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());

  qunsetenv("VORN_TRACE");
  EXPECT_EQ(ProtocolTrace::FromEnvironment(), nullptr);
  qputenv("VORN_TRACE", "");
  EXPECT_EQ(ProtocolTrace::FromEnvironment(), nullptr);

  const QString path = dir.filePath("env.log");
  qputenv("VORN_TRACE", path.toUtf8());
  auto trace = ProtocolTrace::FromEnvironment();
  ASSERT_NE(trace, nullptr);
  trace->ToMovie("x");
  EXPECT_EQ(ReadBytes(path), QByteArray("> x\n"));

  if (was_set) {
    qputenv("VORN_TRACE", saved);
  } else {
    qunsetenv("VORN_TRACE");
  }
}

}  // namespace
}  // namespace bridge
