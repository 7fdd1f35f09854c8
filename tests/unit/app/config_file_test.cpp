#include "app/config_file.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "qstring_printer.h"

namespace app {
namespace {

struct Lookup {
  const char* why;
  QByteArray text;
  const char* name;
  QString expected;
};

TEST(ConfigFile, FindsValuesTheWayTheGameExpects) {
  const Lookup cases[] = {
      {"plain line", "SaveDir=Vorn\n", "SaveDir", "Vorn"},
      {"byte-order mark skipped", "\xEF\xBB\xBFSaveDir=Vorn\r\n", "SaveDir", "Vorn"},
      {"CR LF ends a line", "a=1\r\nSaveDir=Vorn\r\nb=2", "SaveDir", "Vorn"},
      {"CR alone ends a line", "a=1\rSaveDir=Vorn\rb=2", "SaveDir", "Vorn"},
      {"mixed line ends", "a=1\nb=2\r\nc=3\r\rSaveDir=Vorn\n\rd=4", "SaveDir", "Vorn"},
      {"last line without line end", "a=1\nSaveDir=Vorn", "SaveDir", "Vorn"},
      {"names ignore letter case", "SAVEDIR=Vorn", "SaveDir", "Vorn"},
      {"a blank before the name is part of it", " SaveDir=Vorn", "SaveDir", ""},
      {"a blank after the name is part of it", "SaveDir =Vorn", "SaveDir", ""},
      {"the value is not trimmed", "title= My Game \r\n", "title", " My Game "},
      {"the value runs past a second =", "FlashLink=a=b", "FlashLink", "a=b"},
      {"the first line wins", "SaveDir=One\nsavedir=Two", "SaveDir", "One"},
      {"the first line wins even when empty", "SaveDir=\nSaveDir=Two", "SaveDir", ""},
      {"lines without = mean nothing", "[Game]\nSaveDir\nSaveDir=Vorn", "SaveDir", "Vorn"},
      {"an empty value is as absent", "SaveDir=", "SaveDir", ""},
      {"an absent name", "title=Vorn", "SaveDir", ""},
      {"UTF-8 text", "title=\xC3\x98rn \xE2\x98\x83", "title", QString::fromUtf8("Ørn ☃")},
      {"empty file", "", "title", ""},
  };
  for (const Lookup& c : cases) {
    EXPECT_EQ(ConfigFile::FromBytes(c.text).Value(QString(c.name)), c.expected) << c.why;
  }
}

TEST(ConfigFile, ReadsTheFileEachTimeAndTakesAMissingOneAsEmpty) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString path = dir.filePath("application.ini");
  EXPECT_EQ(ConfigFile::Load(path).Value(u"title"), "");

  auto write = [&path](const QByteArray& text) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(text) == text.size();
  };
  ASSERT_TRUE(write("SaveDir=Vorn\r\ntitle=First\r\n"));
  EXPECT_EQ(ConfigFile::Load(path).Value(u"SaveDir"), "Vorn");
  EXPECT_EQ(ReadConfigValue(path, u"title"), "First");
  ASSERT_TRUE(write("title=Second\r\n"));
  EXPECT_EQ(ReadConfigValue(path, u"title"), "Second");
}

}  // namespace
}  // namespace app
