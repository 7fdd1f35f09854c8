/*
 * Checks that MakeSaveFolder returns the data folder path followed by "/Oxtander/<game>/SAVE/". It
 * creates each level of that path only when the data folder already exists, keeps files already in
 * the tree and removes stale temporary files below it. It also checks that CreatePlayersIfMissing
 * and OptionsAtCreation write the two default files on a first start and leave existing files
 * alone later. Each test runs against its own fresh temporary data folder.
 */
#include "storage/save_folder.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include "files.h"
#include "qstring_printer.h"

namespace storage {
namespace {

using namespace Qt::Literals::StringLiterals;

class SaveFolderTest : public ::testing::Test {
 protected:
  // The path has no trailing slash, so every expected path adds its own leading "/".
  QString Data() const { return m_dir.path(); }

  QTemporaryDir m_dir;
};

TEST_F(SaveFolderTest, CreatesEachLevelAndEndsWithASlash) {
  const QString folder = MakeSaveFolder(Data(), u"Game"_s);
  EXPECT_EQ(folder, Data() + u"/Oxtander/Game/SAVE/"_s);
  EXPECT_TRUE(QFileInfo(folder).isDir());
}

// The returned string keeps the doubled slash, but the file system treats "//" as one separator,
// so SAVE is made directly under Oxtander.
TEST_F(SaveFolderTest, AnEmptyGameNameKeepsTheDoubledSlash) {
  const QString folder = MakeSaveFolder(Data(), u""_s);
  EXPECT_EQ(folder, Data() + u"/Oxtander//SAVE/"_s);
  EXPECT_TRUE(QFileInfo(Data() + u"/Oxtander/SAVE"_s).isDir());
}

TEST_F(SaveFolderTest, AnExistingTreeIsLeftAlone) {
  const QString folder = MakeSaveFolder(Data(), u"Game"_s);
  ASSERT_TRUE(test::WriteFile(folder + u"slot1"_s, "kept"));
  EXPECT_EQ(MakeSaveFolder(Data(), u"Game"_s), folder);
  EXPECT_EQ(test::ReadBytes(folder + u"slot1"_s), "kept");
}

TEST_F(SaveFolderTest, TemporaryFilesACrashLeftAreRemovedOnceStale) {
  const QString folder = Data() + u"/Oxtander/Game/SAVE/"_s;
  const QDateTime old = QDateTime::currentDateTime().addSecs(-120);
  // The modification time is set last because writing the content would otherwise reset it to now.
  const auto put = [](const QString& path, const QDateTime& modified) {
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
    ASSERT_TRUE(test::WriteFile(path, "half a save"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.setFileTime(modified, QFileDevice::FileModificationTime));
  };
  QTemporaryDir outside;
  const QString target = outside.filePath(u".vorn-tmp-AAAAAAAAAAAA"_s);
  put(target, old);
  const struct {
    QString name;
    bool kept;
  } cases[] = {
      {u".vorn-tmp-Ab3dEf6hIj9L"_s, false},
      {u"slot/.vorn-tmp-Ab3dEf6hIj9L"_s, false},  // below the folder too
      {u"slot/a/.vorn-tmp-000000000000"_s, false},
      {u".vorn-tmp-short"_s, true},  // not a name we give
      {u".vorn-tmp-Ab3dEf6hIj9L.bak"_s, true},
      {u"players"_s, true},
  };
  // Matching names with twelve characters after the prefix are removed at any depth. Shorter
  // names, names with a suffix and other files are kept.
  for (const auto& c : cases) put(folder + c.name, old);
  put(folder + u".vorn-tmp-FreshFreshFr"_s, QDateTime::currentDateTime());  // being written
  // A folder or symbolic link with a matching name is not treated as a temporary file.
  ASSERT_TRUE(QDir().mkpath(folder + u".vorn-tmp-BBBBBBBBBBBB"_s));         // a folder
  ASSERT_TRUE(QFile::link(target, folder + u".vorn-tmp-CCCCCCCCCCCC"_s));
  ASSERT_TRUE(QFile::link(outside.path(), folder + u"away"_s));  // not followed

  EXPECT_EQ(MakeSaveFolder(Data(), u"Game"_s), folder);
  for (const auto& c : cases) EXPECT_EQ(QFileInfo::exists(folder + c.name), c.kept) << c.name;
  EXPECT_TRUE(QFileInfo::exists(folder + u".vorn-tmp-FreshFreshFr"_s));
  EXPECT_TRUE(QFileInfo(folder + u".vorn-tmp-BBBBBBBBBBBB"_s).isDir());
  EXPECT_TRUE(QFileInfo(folder + u".vorn-tmp-CCCCCCCCCCCC"_s).isSymLink());
  EXPECT_TRUE(QFileInfo::exists(target));
}

// The path is still computed, but nothing is created above a data folder that does not exist.
TEST_F(SaveFolderTest, AMissingDataFolderIsNotCreated) {
  const QString folder = MakeSaveFolder(Data() + u"/absent"_s, u"Game"_s);
  EXPECT_EQ(folder, Data() + u"/absent/Oxtander/Game/SAVE/"_s);
  EXPECT_FALSE(QFileInfo::exists(Data() + u"/absent"_s));
}

// Players is written in its escaped form and options in plain form, each ending with CR LF. The
// returned options text matches the file.
TEST_F(SaveFolderTest, FirstStartWritesBothDefaults) {
  const QString folder = MakeSaveFolder(Data(), u"Game"_s);
  CreatePlayersIfMissing(folder);
  vorn::Error error;
  EXPECT_EQ(OptionsAtCreation(folder, &error), u"<data></data>\r\n"_s) << error.message();
  EXPECT_EQ(test::ReadBytes(folder + u"players"_s), "&lt;data&gt;&lt;/data&gt;\r\n");
  EXPECT_EQ(test::ReadBytes(folder + u"options"_s), "<data></data>\r\n");
}

// Existing files are not rewritten. The returned options text is decoded as Windows-1252 (byte E9
// becomes é) and every line now ends with CR LF, including the last.
TEST_F(SaveFolderTest, SecondStartLeavesBothFilesAndSendsTheCurrentOptions) {
  const QString folder = MakeSaveFolder(Data(), u"Game"_s);
  const QByteArray players = "&lt;data fileName=&quot;players&quot;&gt;&lt;/data&gt;";
  const QByteArray options = "<data volume=\"\xE9\">\n</data>";  // LF only, no final line end
  ASSERT_TRUE(test::WriteFile(folder + u"players"_s, players));
  ASSERT_TRUE(test::WriteFile(folder + u"options"_s, options));
  CreatePlayersIfMissing(folder);
  EXPECT_EQ(OptionsAtCreation(folder), u"<data volume=\"é\">\r\n</data>\r\n"_s);
  EXPECT_EQ(test::ReadBytes(folder + u"players"_s), players);
  EXPECT_EQ(test::ReadBytes(folder + u"options"_s), options);
}

// The options read reports its failure through the error, while the players step reports nothing
// and creates no folders.
TEST_F(SaveFolderTest, OptionsFailWhenTheFolderIsMissing) {
  vorn::Error error;
  EXPECT_EQ(OptionsAtCreation(Data() + u"/absent/"_s, &error), std::nullopt);
  EXPECT_TRUE(error.isSet());
  CreatePlayersIfMissing(Data() + u"/absent/"_s);  // fails quietly
  EXPECT_FALSE(QFileInfo::exists(Data() + u"/absent"_s));
}

}  // namespace
}  // namespace storage
