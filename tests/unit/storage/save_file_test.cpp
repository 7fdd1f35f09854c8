#include "storage/save_file.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <csignal>

#include "files.h"
#include "qstring_printer.h"

namespace storage {
namespace {

using namespace Qt::Literals::StringLiterals;

// The save folder lies one level below the temporary root, so a write that escapes it lands
// somewhere the tree listing still sees.
class SaveFileTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(QDir(Root()).mkdir(u"SAVE"_s)); }

  QString Root() const { return m_root.path(); }
  QString Save() const { return Root() + u"/SAVE/"_s; }

  // Every entry below the root with its content, links included and not followed.
  QStringList Tree() const {
    QStringList entries;
    QDirIterator it(Root(), QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
      const QFileInfo info(it.next());
      QString entry = info.filePath().mid(Root().size() + 1);
      if (info.isSymLink()) {
        entry += u" -> "_s + info.symLinkTarget();
      } else if (info.isFile()) {
        entry += u" = "_s + QString::fromLatin1(test::ReadBytes(info.filePath()));
      }
      entries.append(entry);
    }
    entries.sort();
    return entries;
  }

  QTemporaryDir m_root;
};

TEST_F(SaveFileTest, NameTable) {
  const QString outside = Root() + u"/outside"_s;
  // Where the file lands relative to the save folder, or why nothing is written.
  const QString refused = u"(refused)"_s;
  const QString fails = u"(fails)"_s;
  const struct {
    QString name;
    QStringList folders;  // made below the save folder beforehand
    QString lands;
  } cases[] = {
      {u"slot1"_s, {}, u"slot1"_s},
      {u"a/b"_s, {u"a"_s}, u"a/b"_s},
      {u"a/b"_s, {}, u"a/b"_s},  // the one missing level is made
      {u"a/b/c"_s, {}, fails},   // a missing grandparent is not
      {u"a/b/c"_s, {u"a"_s}, u"a/b/c"_s},
      {u"./slot1"_s, {}, u"slot1"_s},
      {u"a//b"_s, {u"a"_s}, u"a/b"_s},
      {u"a\\b"_s, {}, u"a/b"_s},  // a Windows separator
      {u"é"_s, {}, u"é"_s},
      {u"中文"_s, {}, u"中文"_s},  // a name without a Windows-1252 form still works
      {u".hidden"_s, {}, u".hidden"_s},
      {u""_s, {}, refused},
      {u".."_s, {}, refused},
      {u"../x"_s, {}, refused},
      {u"..\\x"_s, {}, refused},
      {u"a/../x"_s, {u"a"_s}, refused},
      {u"a/.."_s, {u"a"_s}, refused},
      {outside, {}, refused},
      {u"\\x"_s, {}, refused},  // absolute once the separator is read
      {u"a/"_s, {u"a"_s}, refused},
      {u"."_s, {}, refused},
      {u"a/."_s, {u"a"_s}, refused},
      {u"x"_s + QChar(0) + u"y"_s, {}, refused},
      {u".vorn-tmp-abcdef"_s, {}, refused},  // kept for temporary files
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name.toStdString());
    ASSERT_TRUE(QDir(Save()).removeRecursively());
    ASSERT_TRUE(QDir(Root()).mkdir(u"SAVE"_s));
    for (const QString& folder : c.folders) ASSERT_TRUE(QDir(Save()).mkpath(folder));
    const QStringList before = Tree();

    vorn::Error error;
    const bool written = WriteSaveFile(Save(), c.name, u"text"_s, &error);
    if (c.lands == refused || c.lands == fails) {
      EXPECT_FALSE(written);
      EXPECT_TRUE(error.isSet());
      EXPECT_EQ(Tree(), before) << "a failed write changes nothing";
      // Deleting a refused name fails; deleting below a missing folder finds nothing to do.
      EXPECT_EQ(DeleteSaveFile(Save(), c.name), c.lands == fails);
      EXPECT_EQ(Tree(), before);
      continue;
    }
    ASSERT_TRUE(written) << error.message();
    EXPECT_EQ(test::ReadBytes(Save() + c.lands), "text\r\n");
    EXPECT_TRUE(DeleteSaveFile(Save(), c.name, &error)) << error.message();
    EXPECT_FALSE(QFileInfo::exists(Save() + c.lands));
  }
}

TEST_F(SaveFileTest, TextBecomesWindows1252LinesEndedByCrLf) {
  const struct {
    QString text;
    QByteArray bytes;
  } cases[] = {
      {u""_s, ""},
      {u"&lt;data fileName=&quot;players&quot;&gt;&lt;/data&gt;"_s,
       "&lt;data fileName=&quot;players&quot;&gt;&lt;/data&gt;\r\n"},
      {u"a\nb\n"_s, "a\r\nb\r\n"},  // LF only
      {u"a\rb"_s, "a\r\nb\r\n"},    // CR only, no final line end
      {u"a\r\n\r\nb\n\rc"_s, "a\r\n\r\nb\r\n\r\nc\r\n"},
      {u"é€ ©"_s, "\xE9\x80 \xA9\r\n"},
      {u"中 😀 Ā"_s, "? ? ?\r\n"},  // no Windows-1252 form
  };
  for (const auto& c : cases) {
    vorn::Error error;
    ASSERT_TRUE(WriteSaveFile(Save(), u"slot1"_s, c.text, &error)) << error.message();
    EXPECT_EQ(test::ReadBytes(Save() + u"slot1"_s), c.bytes) << c.text;
  }
}

TEST_F(SaveFileTest, ARewriteLeavesOnlyTheSecondTextAndNoTemporaryFile) {
  ASSERT_TRUE(WriteSaveFile(Save(), u"slot1"_s, QString(10000, u'x')));
  ASSERT_TRUE(WriteSaveFile(Save(), u"slot1"_s, u"second"_s));
  EXPECT_EQ(Tree(), (QStringList{u"SAVE"_s, u"SAVE/slot1 = second\r\n"_s}));
}

TEST_F(SaveFileTest, AWriteThatFailsHalfwayLeavesTheOldFileAndNoTemporaryFile) {
  ASSERT_TRUE(WriteSaveFile(Save(), u"slot1"_s, u"old"_s));
  const QStringList before = Tree();
  // A file size limit makes the write fail part way, as a full disk would; it binds root too.
  rlimit saved{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
  const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit limited = saved;
  limited.rlim_cur = 1000;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limited), 0);
  vorn::Error error;
  const bool written = WriteSaveFile(Save(), u"slot1"_s, QString(4000, u'x'), &error);
  ::setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, oldHandler);
  EXPECT_FALSE(written);
  EXPECT_TRUE(error.isSet());
  EXPECT_EQ(Tree(), before);
}

TEST_F(SaveFileTest, DeletingWhatIsNotThereSucceedsAndChangesNothing) {
  ASSERT_TRUE(test::WriteFile(Save() + u"kept"_s, "kept"));
  const QStringList before = Tree();
  vorn::Error error;
  EXPECT_TRUE(DeleteSaveFile(Save(), u"slot1"_s, &error)) << error.message();
  EXPECT_TRUE(DeleteSaveFile(Save(), u"absent/slot1"_s, &error)) << error.message();
  EXPECT_FALSE(error.isSet());
  EXPECT_EQ(Tree(), before);
}

TEST_F(SaveFileTest, SymbolicLinksBelowTheSaveFolderAreNeverFollowed) {
  ASSERT_TRUE(QDir(Root()).mkdir(u"outside"_s));
  ASSERT_TRUE(test::WriteFile(Root() + u"/outside/target"_s, "outside"));
  ASSERT_TRUE(test::WriteFile(Save() + u"inside"_s, "inside"));
  ASSERT_TRUE(QFile::link(Root() + u"/outside"_s, Save() + u"out"_s));
  ASSERT_TRUE(QFile::link(Root() + u"/outside/target"_s, Save() + u"file"_s));
  ASSERT_TRUE(QFile::link(Save() + u"inside"_s, Save() + u"alias"_s));
  ASSERT_TRUE(QFile::link(Save(), Save() + u"self"_s));
  const QStringList before = Tree();
  // A link is refused even where it points inside: checking only where it leads would race
  // with whoever changes it.
  for (const QString& name :
       {u"out/target"_s, u"out/new"_s, u"out/sub/new"_s, u"file"_s, u"alias"_s, u"self/inside"_s}) {
    vorn::Error error;
    EXPECT_FALSE(WriteSaveFile(Save(), name, u"new"_s, &error)) << name;
    EXPECT_TRUE(error.isSet());
    EXPECT_FALSE(DeleteSaveFile(Save(), name)) << name;
    EXPECT_EQ(Tree(), before) << name;
  }
}

TEST_F(SaveFileTest, TheSaveFolderMayLieBehindALink) {
  ASSERT_TRUE(QFile::link(Save(), Root() + u"/linked"_s));
  vorn::Error error;
  ASSERT_TRUE(WriteSaveFile(Root() + u"/linked/"_s, u"a/slot1"_s, u"x"_s, &error))
      << error.message();
  EXPECT_EQ(test::ReadBytes(Save() + u"a/slot1"_s), "x\r\n");
}

TEST_F(SaveFileTest, ARewriteKeepsThePermissionsOfTheOldFile) {
  ASSERT_TRUE(test::WriteFile(Save() + u"slot1"_s, "old"));
  ASSERT_EQ(::chmod(QFile::encodeName(Save() + u"slot1"_s).constData(), 0640), 0);
  ASSERT_TRUE(WriteSaveFile(Save(), u"slot1"_s, u"new"_s));
  struct stat after {};
  ASSERT_EQ(::stat(QFile::encodeName(Save() + u"slot1"_s).constData(), &after), 0);
  EXPECT_EQ(after.st_mode & 07777, 0640u);
}

TEST_F(SaveFileTest, AFolderWhereTheFileShouldBeFailsTheWrite) {
  ASSERT_TRUE(QDir(Save()).mkdir(u"slot1"_s));
  vorn::Error error;
  EXPECT_FALSE(WriteSaveFile(Save(), u"slot1"_s, u"x"_s, &error));
  EXPECT_TRUE(error.isSet());
  EXPECT_FALSE(DeleteSaveFile(Save(), u"slot1"_s));
  EXPECT_EQ(Tree(), (QStringList{u"SAVE"_s, u"SAVE/slot1"_s}));
}

}  // namespace
}  // namespace storage
