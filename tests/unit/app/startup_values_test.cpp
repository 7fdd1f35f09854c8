/*
 * Checks how ReadStartupValues turns command-line words into the cheats flag and the full-screen
 * check flag. A word counts only when it matches exactly and stands in its place: "useCheats" only
 * as the first argument, "noCheckFS" as the first or second, so {"x", "y", "noCheckFS"} leaves the
 * check on.
 */
#include "app/startup_values.h"

#include <gtest/gtest.h>

#include "qstring_printer.h"

namespace app {
namespace {

TEST(StartupValues, DefaultsWithoutArguments) {
  const StartupValues values = ReadStartupValues({}, Config());
  EXPECT_FALSE(values.cheats);
  EXPECT_TRUE(values.checkFullScreen);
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
  // Each row uses a default Config, so only the arguments decide the flags, and the joined
  // arguments label a failing row.
  for (const CommandLine& c : cases) {
    const StartupValues values = ReadStartupValues(c.arguments, Config());
    EXPECT_EQ(values.cheats, c.cheats) << c.arguments.join(' ');
    EXPECT_EQ(values.checkFullScreen, c.checkFullScreen) << c.arguments.join(' ');
  }
}

}  // namespace
}  // namespace app
