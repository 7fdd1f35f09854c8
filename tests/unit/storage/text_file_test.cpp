/*
 * Checks ReadTextLines, TextFileBytes and WriteTextLines. Reading splits on CR, LF or CR LF and
 * decodes by a leading byte order mark (UTF-8, UTF-16 little or big endian), falling back to
 * Windows-1252 when there is none. Writing encodes to Windows-1252, replaces unencodable
 * characters with "?", ends every line with CR LF and replaces the target whole. Each fixture test
 * works in its own temporary folder.
 */
#include "storage/text_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "files.h"
#include "qstring_printer.h"

namespace storage {
namespace {

using namespace Qt::Literals::StringLiterals;

class TextFileTest : public ::testing::Test {
 protected:
  QString PathOf(const QString& name) const { return m_dir.filePath(name); }

  QTemporaryDir m_dir;
};

// A final line end adds no empty line, so "a\r\n" gives one line, while "\r\n" alone gives one
// empty line. A mark with nothing after it gives no lines at all.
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
  // Every case reuses the file name "f", each time with new content.
  for (const auto& c : cases) {
    ASSERT_TRUE(test::WriteFile(PathOf(u"f"_s), c.bytes));
    vorn::Error error;
    const std::optional<QStringList> lines = ReadTextLines(PathOf(u"f"_s), &error);
    ASSERT_TRUE(lines) << error.message();
    // The bytes are printed in hex so a failing case can be told apart.
    EXPECT_EQ(*lines, c.lines) << c.bytes.toHex(' ').toStdString();
  }
}

// TextFileBytes must give the same bytes as splitting the text into lines and joining them again.
// The ASCII-only cases make toLatin1 exact.
TEST(TextFile, TextFileBytesEndEveryLineWithCrLf) {
  const QString cases[] = {
      u""_s,
      u"a"_s,
      u"\n"_s,
      u"\r"_s,
      u"\r\n"_s,
      u"\n\r"_s,
      u"a\nb"_s,
      u"a\rb\r"_s,
      u"a\r\nb"_s,
      u"a\r\r\nb\n\n"_s,
      u"\r\n\r\nx\r"_s,
      // Lines longer than the blocks the line ends are looked for in, ends at every place.
      QString(40, u'x') + u"\n"_s + QString(31, u'y') + u"\r"_s + QString(15, u'z') + u"\r\n"_s +
          QString(16, u'w') + u"\r"_s + QString(17, u'v'),
      QString(15, u'x') + u"\r"_s + QString(32, u'y') + u"\r\n"_s,
  };
  for (const QString& text : cases) {
    EXPECT_EQ(TextFileBytes(text), LinesText(SplitLines(text)).toLatin1())
        << text.toLatin1().toHex(' ').toStdString();
  }
  // Each of CR, LF and CR LF becomes CR LF, and the unended last line gains one. € maps to byte
  // 80, and the emoji, having no byte, becomes "?".
  EXPECT_EQ(TextFileBytes(u"é\rb€\nc\r\nd😀é"_s), "\xE9\r\nb\x80\r\nc\r\nd?\xE9\r\n");
  // Many lines of one kind of line end must not search the whole rest for the other kind.
  const QString crOnly = u"line\r"_s.repeated(200000);
  EXPECT_EQ(TextFileBytes(crOnly), QByteArray("line\r\n").repeated(200000));
}

TEST_F(TextFileTest, ReadingAMissingFileFails) {
  vorn::Error error;
  EXPECT_EQ(ReadTextLines(PathOf(u"missing"_s), &error), std::nullopt);
  EXPECT_TRUE(error.isSet());
}

// An empty list gives an empty file, while one empty line still gives CR LF. Characters outside
// the code page, such as Ā, become "?".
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
    vorn::Error error;
    ASSERT_TRUE(WriteTextLines(PathOf(u"f"_s), c.lines, &error)) << error.message();
    EXPECT_EQ(test::ReadBytes(PathOf(u"f"_s)), c.bytes);
  }
}

// The 4096 old bytes must not linger after the 3 new ones. Listing hidden entries too shows no
// leftover temporary file sits beside the target.
TEST_F(TextFileTest, WriteReplacesTheWholeFileAndLeavesNothingElse) {
  ASSERT_TRUE(test::WriteFile(PathOf(u"slot1"_s), QByteArray(4096, 'x')));
  ASSERT_TRUE(WriteTextLines(PathOf(u"slot1"_s), {u"a"_s}));
  EXPECT_EQ(test::ReadBytes(PathOf(u"slot1"_s)), "a\r\n");
  EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
            QStringList{u"slot1"_s});
}

// A failed write must not create the missing parent folder.
TEST_F(TextFileTest, WriteIntoAMissingFolderFailsAndCreatesNothing) {
  vorn::Error error;
  EXPECT_FALSE(WriteTextLines(PathOf(u"missing/f"_s), {u"a"_s}, &error));
  EXPECT_TRUE(error.isSet());
  EXPECT_FALSE(QFileInfo::exists(PathOf(u"missing"_s)));
}

// In a folder that cannot be written to, the old content survives, so a failed write never leaves
// the target cut short.
TEST_F(TextFileTest, WriteIntoAReadOnlyFolderFailsAndKeepsTheOldFile) {
  if (geteuid() == 0) GTEST_SKIP() << "permissions do not bind root";
  ASSERT_TRUE(test::WriteFile(PathOf(u"f"_s), "old\r\n"));
  ASSERT_TRUE(QFile::setPermissions(m_dir.path(), QFile::ReadOwner | QFile::ExeOwner));
  vorn::Error error;
  EXPECT_FALSE(WriteTextLines(PathOf(u"f"_s), {u"new"_s}, &error));
  // Write permission is given back so the temporary folder can be removed when the fixture ends.
  QFile::setPermissions(m_dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  EXPECT_TRUE(error.isSet());
  EXPECT_EQ(test::ReadBytes(PathOf(u"f"_s)), "old\r\n");
}

}  // namespace
}  // namespace storage
