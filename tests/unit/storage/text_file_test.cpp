#include "storage/text_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "file_bytes.h"
#include "qstring_printer.h"

namespace storage {
namespace {

using namespace Qt::Literals::StringLiterals;

class TextFileTest : public ::testing::Test {
 protected:
  QString PathOf(const QString& name) const { return m_dir.filePath(name); }

  QTemporaryDir m_dir;
};

TEST_F(TextFileTest, ReadTable) {
  const struct {
    QByteArray bytes;
    QStringList lines;
  } cases[] = {
      {"", {}},
      {"a", {u"a"_s}},
      {"a\r\n", {u"a"_s}},
      {"a\r\nb", {u"a"_s, u"b"_s}},
      {"a\rb\nc\r\nd\n", {u"a"_s, u"b"_s, u"c"_s, u"d"_s}},
      {"a\n\rb", {u"a"_s, u""_s, u"b"_s}},  // LF then CR is two line ends
      {"\r\n", {u""_s}},
      {"a\r\n\r\n", {u"a"_s, u""_s}},
      {"\xE9\x80\x81", {u"é€\u0081"_s}},
      {"\xC3\xA9", {u"Ã©"_s}},  // UTF-8 without a mark is not guessed
      {"\xEF\xBB\xBF", {}},
      {"\xEF\xBB\xBF\xC3\xA9\xE2\x82\xAC\r\nx", {u"é€"_s, u"x"_s}},
      {"\xEF\xBB\xBF\xEF\xBB\xBF\x61", {u"\uFEFFa"_s}},  // only the first mark is a mark
      {QByteArray("\xFF\xFE\x61\0\r\0\n\0\xAC\x20\x3D\xD8\x00\xDE", 14), {u"a"_s, u"€😀"_s}},
      {QByteArray("\xFE\xFF\0a\0\n\x20\xAC", 8), {u"a"_s, u"€"_s}},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(PutFileBytes(PathOf(u"f"_s), c.bytes));
    QString error;
    const std::optional<QStringList> lines = ReadTextLines(PathOf(u"f"_s), &error);
    ASSERT_TRUE(lines) << error;
    EXPECT_EQ(*lines, c.lines) << c.bytes.toHex(' ').toStdString();
  }
}

TEST_F(TextFileTest, ReadingAMissingFileFails) {
  QString error;
  EXPECT_EQ(ReadTextLines(PathOf(u"missing"_s), &error), std::nullopt);
  EXPECT_FALSE(error.isEmpty());
}

TEST_F(TextFileTest, WritesWindows1252WithCrLfAfterEveryLine) {
  const struct {
    QStringList lines;
    QByteArray bytes;
  } cases[] = {
      {{}, ""},
      {{u""_s}, "\r\n"},
      {{u"<data></data>"_s}, "<data></data>\r\n"},
      {{u"é€ 😀"_s, u""_s, u"Ā"_s}, "\xE9\x80 ?\r\n\r\n?\r\n"},
  };
  for (const auto& c : cases) {
    QString error;
    ASSERT_TRUE(WriteTextLines(PathOf(u"f"_s), c.lines, &error)) << error;
    EXPECT_EQ(FileBytes(PathOf(u"f"_s)), c.bytes);
  }
}

TEST_F(TextFileTest, WriteReplacesTheWholeFileAndLeavesNothingElse) {
  ASSERT_TRUE(PutFileBytes(PathOf(u"slot1"_s), QByteArray(4096, 'x')));
  ASSERT_TRUE(WriteTextLines(PathOf(u"slot1"_s), {u"a"_s}));
  EXPECT_EQ(FileBytes(PathOf(u"slot1"_s)), "a\r\n");
  EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
            QStringList{u"slot1"_s});
}

TEST_F(TextFileTest, WriteIntoAMissingFolderFailsAndCreatesNothing) {
  QString error;
  EXPECT_FALSE(WriteTextLines(PathOf(u"missing/f"_s), {u"a"_s}, &error));
  EXPECT_FALSE(error.isEmpty());
  EXPECT_FALSE(QFileInfo::exists(PathOf(u"missing"_s)));
}

TEST_F(TextFileTest, WriteIntoAReadOnlyFolderFailsAndKeepsTheOldFile) {
  if (geteuid() == 0) GTEST_SKIP() << "permissions do not bind root";
  ASSERT_TRUE(PutFileBytes(PathOf(u"f"_s), "old\r\n"));
  ASSERT_TRUE(QFile::setPermissions(m_dir.path(), QFile::ReadOwner | QFile::ExeOwner));
  QString error;
  EXPECT_FALSE(WriteTextLines(PathOf(u"f"_s), {u"new"_s}, &error));
  QFile::setPermissions(m_dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  EXPECT_FALSE(error.isEmpty());
  EXPECT_EQ(FileBytes(PathOf(u"f"_s)), "old\r\n");
}

}  // namespace
}  // namespace storage
