// The demo game's own sound, made in the movie, as the sound server of the test plays it
// (with-sound.sh); the game on a display of its own.
#include <gtest/gtest.h>

#include <QProcess>

#include "qstring_printer.h"
#include "sound_recorder.h"
#include "vorn_process.h"

namespace {

TEST(DemoGameSound, TheGamePlaysItsMusicAndFallsSilentWhilePaused) {
  test::VirtualDisplay display("1920x1080");
  ASSERT_FALSE(display.Name().isEmpty());
  test::VornProcess vorn(VORN_GAME_MOVIE);
  vorn.WriteConfig(test::ReadBytes(VORN_GAME_CONFIG));
  test::Recorder recorder;
  ASSERT_TRUE(vorn.Start({}, display.Name()));
  // The music is made while the title shows; a second of it is plenty.
  EXPECT_TRUE(test::WaitUntil([&] { return recorder.SoundSeconds() > 1.0; }, 30000))
      << vorn.Trace().join('\n');

  // Another application in front pauses the game: its sound stops.
  QProcess other;
  other.setProcessEnvironment(vorn.Environment());
  other.start("xmessage", {"another application"});
  const QString otherWindow =
      test::FindWindows({"--class", "Xmessage"}, 10000, vorn.Environment()).value(0);
  ASSERT_FALSE(otherWindow.isEmpty());
  ASSERT_TRUE(vorn.Tool("xdotool", {"windowactivate", "--sync", otherWindow}));
  ASSERT_TRUE(vorn.WaitForTrace("&lt;stopPlay/&gt;")) << vorn.Trace().join('\n');
  // What was on its way through the engine's audio buffers and the server still comes; a
  // busy machine stretches that to half a second and more.
  recorder.RecordFor(1.0);
  const double paused = recorder.Length();
  recorder.RecordFor(1.0);
  EXPECT_EQ(recorder.SoundSeconds(paused), 0.0);
  other.kill();
  other.waitForFinished();
}

}  // namespace
