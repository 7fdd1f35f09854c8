/*
 * Checks the gate that decides whether the installed engine may run. MakeEngineFolder lays out a
 * folder whose manifest names a Flash version. InstalledEngineFlashVersion packs that version text
 * into a 32-bit number, and CheckFlash reads the folder and passes or fails, setting its reason
 * only on failure.
 */
#include "app/qt/flash_check.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "files.h"
#include "flashhost/engine/installed_engine_code_provider.h"
#include "flashhost/flash_version.h"
#include "platform/flash/engine_manifest.h"
#include "qstring_printer.h"

namespace app {
namespace {

using test::WriteFile;

// An engine folder as the build lays it out: manifest, page, and the engine's script.
bool MakeEngineFolder(const QString& folder, const QString& flashVersion) {
  // The manifest's JSON, with %1 replaced by the version text under test.
  const QByteArray manifest =
      QString(R"({"engine": "ruffle", "engineVersion": "0.6.0", "flashVersion": "%1"})")
          .arg(flashVersion)
          .toUtf8();
  const QDir dir(folder);
  // The && chain stops at the first write that fails and returns false.
  return WriteFile(dir.filePath("manifest.json"), manifest) &&
         WriteFile(dir.filePath("player.html"), "<html></html>") &&
         WriteFile(dir.filePath("bridge.js"), "") &&
         WriteFile(dir.filePath("ruffle/ruffle.js"), "");
}

struct Version {
  const char* text;
  quint32 packed;
  bool passes;
};

TEST(FlashCheck, PacksTheVersionAndNeedsMajorTen) {
  const Version cases[] = {
      {"10.1.53.64", 0x0A013540, true},
      {"9.0.124.0", 0x09007C00, false},
      {"10.0.12.36", 0x0A000C24, true},
      {"32.0.0.465", 0x200001D1, true},  // the fourth part carries, the major byte stays
      {"32.0.0.0", 0x20000000, true},
      {"9.256.0.0", 0x0A000000, true},     // parts are added, so the minor carries into major
      {"255.256.0.0", 0x00000000, false},  // and the sum wraps at 32 bits
      {"0.0.0.0", 0, false},
      {"65535.65535.65535.65535", 0xFFFFFEFF, true},
      // Not a version at all: 0, which fails.
      {"65536.0.0.0", 0, false},
      {"32.0.0.x", 0, false},
      {"32.0..0", 0, false},
      {"+32.0.0.0", 0, false},
      {" 32.0.0.0", 0, false},
  };
  for (const Version& c : cases) {
    flash::EngineManifest manifest;
    manifest.flashVersion = c.text;
    const quint32 packed = flashhost::InstalledEngineFlashVersion(manifest);
    EXPECT_EQ(packed, c.packed) << c.text << " packed " << std::hex << packed;

    // The same text then goes into a real engine folder, so that CheckFlash reads it through the
    // manifest.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ASSERT_TRUE(MakeEngineFolder(dir.path(), c.text));
    vorn::Error reason;
    EXPECT_EQ(CheckFlash(dir.path(), &reason), c.passes) << c.text << ": " << reason.message();
    // The reason is set exactly when the check fails.
    EXPECT_EQ(!reason.isSet(), c.passes) << c.text;
  }
}

TEST(FlashCheck, FailsWithAReasonWhenTheEngineIsNotThere) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QDir root(dir.path());
  struct Broken {
    const char* why;
    std::function<bool(const QString&)> make;
    // Empty by default, and every message contains the empty string, so only the last case checks
    // the wording.
    const char* says = "";  // a part of the reason
  };
  const Broken cases[] = {
      {"no folder", [](const QString&) { return true; }},
      {"no manifest",
       [](const QString& f) {
         return MakeEngineFolder(f, "32.0.0.0") && QFile::remove(f + "/manifest.json");
       }},
      {"manifest not JSON",
       [](const QString& f) {
         return MakeEngineFolder(f, "32.0.0.0") && WriteFile(f + "/manifest.json", "{flash");
       }},
      {"no engine script",
       [](const QString& f) {
         return MakeEngineFolder(f, "32.0.0.0") && QFile::remove(f + "/ruffle/ruffle.js");
       }},
      {"three-part version", [](const QString& f) { return MakeEngineFolder(f, "32.0.0"); }},
      {"letter in a part", [](const QString& f) { return MakeEngineFolder(f, "32.0.0.4x"); },
       "part 4 \"4x\" of \"32.0.0.4x\" is not a number"},
  };
  for (const Broken& c : cases) {
    // Each case gets its own subfolder named after `why`; "no folder" creates nothing there.
    const QString folder = root.filePath(c.why);
    ASSERT_TRUE(c.make(folder)) << c.why;
    vorn::Error reason;
    EXPECT_FALSE(CheckFlash(folder, &reason)) << c.why;
    EXPECT_TRUE(reason.isSet()) << c.why;
    EXPECT_TRUE(reason.message().contains(c.says)) << c.why << ": " << reason.message();
  }

  // A complete folder beside the broken ones still passes, here called without a reason to fill.
  ASSERT_TRUE(MakeEngineFolder(root.filePath("good"), "32.0.0.0"));
  EXPECT_TRUE(CheckFlash(root.filePath("good")));
}

}  // namespace
}  // namespace app
