#include "app/startup_values.h"

#include <gtest/gtest.h>

#include "app/config_file.h"
#include "qstring_printer.h"

namespace app {
namespace {

TEST(StartupValues, DefaultsWithoutArgumentsOrConfiguration) {
  const StartupValues values = ReadStartupValues({}, ConfigFile());
  EXPECT_FALSE(values.cheats);
  EXPECT_TRUE(values.checkFullScreen);
  EXPECT_FALSE(values.sharedFolder);
  EXPECT_EQ(values.gameFolderName, "");
}

struct CommandLine {
  QStringList arguments;
  bool cheats;
  bool checkFullScreen;
};

TEST(StartupValues, CommandLineWordsCountOnlyWholeAndInTheirPlace) {
  const CommandLine cases[] = {
      {{"useCheats"}, true, true},
      {{"useCheats", "noCheckFS"}, true, false},
      {{"noCheckFS"}, false, false},
      {{"noCheckFS", "useCheats"}, false, false},
      {{"x", "useCheats"}, false, true},
      {{"x", "noCheckFS"}, false, false},
      {{"x", "y", "noCheckFS"}, false, true},
      {{"usecheats"}, false, true},
      {{"USECHEATS", "nocheckfs"}, false, true},
      {{"useCheats "}, false, true},
      {{"-useCheats", "noCheckFS="}, false, true},
      {{""}, false, true},
  };
  for (const CommandLine& c : cases) {
    const StartupValues values = ReadStartupValues(c.arguments, ConfigFile());
    EXPECT_EQ(values.cheats, c.cheats) << c.arguments.join(' ');
    EXPECT_EQ(values.checkFullScreen, c.checkFullScreen) << c.arguments.join(' ');
  }
}

struct Configured {
  QByteArray text;
  bool sharedFolder;
  QString gameFolderName;
};

TEST(StartupValues, SharedFolderOnlyForExactlyOneAndGameFolderFromSaveDir) {
  const Configured cases[] = {
      {"sharedDir=1", true, ""},
      {"SHAREDDIR=1\r\nSaveDir=Vorn", true, "Vorn"},
      {"sharedDir=1 ", false, ""},
      {"sharedDir= 1", false, ""},
      {"sharedDir=true", false, ""},
      {"sharedDir=01", false, ""},
      {"sharedDir=", false, ""},
      {"sharedDir=0\nsharedDir=1", false, ""},
      {"SaveDir= Vorn Saves ", false, " Vorn Saves "},
      {"SaveDir=", false, ""},
  };
  for (const Configured& c : cases) {
    const StartupValues values = ReadStartupValues({}, ConfigFile::FromBytes(c.text));
    EXPECT_EQ(values.sharedFolder, c.sharedFolder) << c.text.constData();
    EXPECT_EQ(values.gameFolderName, c.gameFolderName) << c.text.constData();
  }
}

}  // namespace
}  // namespace app
