/*
 * Checks how config text is parsed into name lookups, how ReadConfig turns those lookups into a
 * typed Config, and how LoadConfig finds the file on disk. ConfigFile::FromBytes gives a lookup
 * whose Value returns a QString, ReadConfig maps it onto Config's fields, and LoadConfig does both
 * for the file under a given folder.
 */
#include "app/config_file.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <ostream>

#include "app/config.h"
#include "files.h"
#include "qstring_printer.h"

namespace app {

// Lets GoogleTest print a Config in failure messages, in the field order the brace initialisers
// below use: saveDir, sharedDir, title, flashWarning, flashLink.
void PrintTo(const Config& c, std::ostream* out) {
  *out << "{saveDir \"" << c.saveDir.toStdString() << "\", sharedDir " << c.sharedDir
       << ", title \"" << c.title.toStdString() << "\", flashWarning \""
       << c.flashWarning.toStdString() << "\", flashLink \"" << c.flashLink.toStdString() << "\"}";
}

namespace {

// One lookup: a file's bytes, the name asked for and the value expected; `why` labels a failing
// case.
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
    // An empty result stands both for an absent name and for an empty value, so these cases cannot
    // tell the two apart.
    EXPECT_EQ(ConfigFile::FromBytes(c.text).Value(QString(c.name)), c.expected) << c.why;
  }
}

// A file's bytes and the whole Config they should yield; `{}` is the default Config.
struct Configured {
  QByteArray text;
  Config config;
};

// sharedDir is true only for the exact text "1". "sharedDir=0\nsharedDir=1" stays false because
// the first line wins, and FlashLink has its backslashes turned into forward slashes.
TEST(Config, EachKeyWithItsTypeAndDefault) {
  const Configured cases[] = {
      {"", {}},
      {"SaveDir=Vorn\r\ntitle=My Game\r\nFlashWarning=Get Flash\r\nFlashLink=https://x.org/f\r\n",
       {"Vorn", false, "My Game", "Get Flash", "https://x.org/f"}},
      {"sharedDir=1", {"", true, "", "", ""}},
      {"SHAREDDIR=1\r\nSaveDir=Vorn", {"Vorn", true, "", "", ""}},
      {"sharedDir=1 ", {}},
      {"sharedDir= 1", {}},
      {"sharedDir=true", {}},
      {"sharedDir=01", {}},
      {"sharedDir=", {}},
      {"sharedDir=0\nsharedDir=1", {}},
      {"SaveDir= Vorn Saves ", {" Vorn Saves ", false, "", "", ""}},
      // A Windows network path as browsers want it.
      {"FlashLink=\\\\server\\share\\get flash.exe",
       {"", false, "", "", "//server/share/get flash.exe"}},
  };
  for (const Configured& c : cases) {
    EXPECT_EQ(ReadConfig(ConfigFile::FromBytes(c.text)), c.config) << c.text.constData();
  }
}

TEST(Config, LoadedFromTheConfigFolderBesideTheExecutableAndDefaultWithoutIt) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  // Without CONFIG/application.ini the result is simply the default Config, with no error to
  // check.
  EXPECT_EQ(LoadConfig(dir.path()), Config());
  // Written with a byte-order mark and CR LF line ends, both of which the lookup cases above
  // accept.
  ASSERT_TRUE(test::WriteFile(dir.filePath("CONFIG/application.ini"),
                              "\xEF\xBB\xBFSaveDir=Vorn\r\ntitle=First\r\n"));
  EXPECT_EQ(LoadConfig(dir.path()), (Config{"Vorn", false, "First", "", ""}));
}

}  // namespace
}  // namespace app
