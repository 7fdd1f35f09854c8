// The install and the Debian package, as a user's system takes them.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDir>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include "desktop_tools.h"
#include "files.h"
#include "qstring_printer.h"
#include "wait.h"

namespace {

using test::ReadBytes;

/// A program run to its end: whether it exited 0, its standard output, and for a failure
/// message the command with all it wrote.
struct Ran {
  bool ok;
  QByteArray out;
  QString log;
};
Ran RunProgram(const QString& program, const QStringList& arguments,
               const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment()) {
  QProcess process;
  process.setProcessEnvironment(environment);
  process.start(program, arguments);
  const bool finished = process.waitForFinished(240000);
  const QByteArray out = process.readAllStandardOutput();
  return {finished && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0, out,
          program + ' ' + arguments.join(' ') + ":\n" + QString::fromUtf8(out) +
              QString::fromUtf8(process.readAllStandardError())};
}

/// An XML file's values by path of element names, "a/b" for an element's text and "a/b@c" for
/// an attribute; the first of each path.
QMap<QString, QString> XmlValues(const QByteArray& xml) {
  QMap<QString, QString> values;
  QStringList path;
  QXmlStreamReader reader(xml);
  while (!reader.atEnd()) {
    reader.readNext();
    if (reader.isStartElement()) {
      path << reader.name().toString();
      const QString at = path.join('/');
      for (const QXmlStreamAttribute& a : reader.attributes()) {
        if (!values.contains(at + '@' + a.name().toString()))
          values[at + '@' + a.name().toString()] = a.value().toString();
      }
    } else if (reader.isEndElement()) {
      path.removeLast();
    } else if (reader.isCharacters() && !reader.isWhitespace()) {
      const QString at = path.join('/');
      if (!values.contains(at)) values[at] = reader.text().toString().simplified();
    }
  }
  return values;
}

/// The keys of a desktop entry's [Desktop Entry] group.
QMap<QString, QString> DesktopEntry(const QString& path) {
  QMap<QString, QString> keys;
  for (const QString& line : test::ReadLines(path)) {
    const qsizetype equals = line.indexOf('=');
    if (equals > 0) keys[line.left(equals)] = line.mid(equals + 1);
  }
  return keys;
}

int Mode(const QString& path) {
  struct stat s {};
  return ::stat(QFile::encodeName(path).constData(), &s) == 0 ? int(s.st_mode & 07777) : -1;
}

const QString kGame = "GameDefinitionFile/GameDefinition/";

// The program's folder installed with DESTDIR into a temporary root, once for the tests below.
class Install : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    s_root = new QTemporaryDir;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("DESTDIR", s_root->path());
    s_installed =
        new Ran(RunProgram(VORN_CMAKE, {"--install", VORN_BUILD_DIR, "--prefix", "/usr"}, env));
  }
  static void TearDownTestSuite() {
    delete s_installed;
    delete s_root;
  }
  void SetUp() override { ASSERT_TRUE(s_installed->ok) << s_installed->log; }

  static QString Path(const QString& path) { return s_root->filePath(path); }

  inline static QTemporaryDir* s_root = nullptr;
  inline static Ran* s_installed = nullptr;
};

TEST_F(Install, PutsTheProgramWithItsFolderInLibAndALinkOnTheSearchPath) {
  const QFileInfo link(Path("usr/bin/vorn"));
  EXPECT_TRUE(link.isSymLink());
  EXPECT_EQ(link.canonicalFilePath(), QFileInfo(Path("usr/lib/vorn/vorn")).canonicalFilePath());
  EXPECT_EQ(ReadBytes(Path("usr/lib/vorn/data")), ReadBytes(VORN_GAME_MOVIE));
  for (const char* file : {"CONFIG/application.ini", "engine/manifest.json", "engine/player.html",
                           "engine/ruffle/ruffle.js"}) {
    EXPECT_TRUE(QFileInfo(Path(QString("usr/lib/vorn/") + file)).isFile()) << file;
  }
  EXPECT_TRUE(
      QFileInfo(Path("usr/share/icons/hicolor/scalable/apps/" VORN_APP_ID ".svg")).isFile());
  // Every user may make a game folder there, and none may remove another's.
  EXPECT_EQ(Mode(Path("var/games/Oxtander")), 01777);
}

TEST_F(Install, TheDesktopEntryAndMetainfoPassTheirValidatorsAndCarryTheGameDefinition) {
  const QString desktop = Path("usr/share/applications/" VORN_APP_ID ".desktop");
  const QString metainfo = Path("usr/share/metainfo/" VORN_APP_ID ".metainfo.xml");
  const Ran desktopCheck = RunProgram("desktop-file-validate", {desktop});
  // It reports hints on standard output and exits 0 on them; errors fail it.
  EXPECT_TRUE(desktopCheck.ok && desktopCheck.out.isEmpty()) << desktopCheck.log;
  const Ran metainfoCheck = RunProgram("appstreamcli", {"validate", "--no-net", metainfo});
  EXPECT_TRUE(metainfoCheck.ok) << metainfoCheck.log;

  const auto gdf = XmlValues(ReadBytes(VORN_GAME_DEFINITION));
  // What the shipped definition must say, whatever the game.
  EXPECT_EQ(gdf[kGame + "Version/VersionNumber@versionNumber"], "1.0.0.0");
  EXPECT_EQ(gdf[kGame + "WindowsSystemPerformanceRating@minimum"], "1");
  EXPECT_EQ(gdf[kGame + "WindowsSystemPerformanceRating@recommended"], "2");
  const QString description = gdf[kGame + "Description"];
  const QString summary = description.section(". ", 0, 0);

  const auto entry = DesktopEntry(desktop);
  EXPECT_EQ(entry["Name"], gdf[kGame + "Name"]);
  EXPECT_EQ(entry["Comment"], summary);
  EXPECT_EQ(entry["Exec"], gdf[kGame + "GameExecutables/GameExecutable@path"]);
  EXPECT_EQ(entry["Icon"], VORN_APP_ID);
  EXPECT_TRUE(entry["Categories"].startsWith("Game;")) << entry["Categories"];

  const auto meta = XmlValues(ReadBytes(metainfo));
  EXPECT_EQ(meta["component/id"], VORN_APP_ID);
  EXPECT_EQ(meta["component/name"], gdf[kGame + "Name"]);
  EXPECT_EQ(meta["component/summary"], summary);
  EXPECT_EQ(meta["component/description/p"], description);
  EXPECT_EQ(meta["component/developer_name"], gdf[kGame + "Developers/Developer"]);
  EXPECT_EQ(meta["component/url"], gdf[kGame + "Developers/Developer@URI"]);
  EXPECT_EQ(meta["component/launchable"], VORN_APP_ID ".desktop");
  EXPECT_EQ(meta["component/provides/binary"], entry["Exec"]);
  EXPECT_EQ(meta["component/releases/release@version"], "1.0.0.0");
  EXPECT_EQ(meta["component/releases/release@date"], gdf[kGame + "ReleaseDate"]);
  const QString custom = QString::fromUtf8(ReadBytes(metainfo));
  for (const QString& value : {gdf["GameDefinitionFile/GameDefinition@gameID"],
                               gdf[kGame + "Genres/Genre"], gdf[kGame + "Publishers/Publisher"]}) {
    EXPECT_FALSE(value.isEmpty());
    EXPECT_TRUE(custom.contains(">" + value + "</value>")) << value;
  }
}

TEST_F(Install, TheInstalledProgramPlaysTheGameAndPrintsItsDefinition) {
  const Ran printed = RunProgram(Path("usr/bin/vorn"), {"--game-definition"});
  ASSERT_TRUE(printed.ok) << printed.log;
  EXPECT_EQ(printed.out, ReadBytes(VORN_GAME_DEFINITION));

  // Started through the link, it finds the engine, the game and its configuration: the game's
  // first command comes, and the saves go to the folder its configuration names.
  QTemporaryDir home;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("HOME", home.path());
  env.insert("XDG_DATA_HOME", home.filePath("share"));
  env.insert("VORN_TRACE", home.filePath("trace.txt"));
  env.remove("VORN_ENGINE_DIR");
  QProcess vorn;
  vorn.setProcessEnvironment(env);
  vorn.setProcessChannelMode(QProcess::ForwardedChannels);
  vorn.start(Path("usr/bin/vorn"), {});
  const bool played = test::WaitUntil(
      [&] { return ReadBytes(home.filePath("trace.txt")).contains("&lt;music level="); }, 60000);
  vorn.kill();
  vorn.waitForFinished();
  EXPECT_TRUE(played) << ReadBytes(home.filePath("trace.txt")).toStdString();
  EXPECT_TRUE(QFileInfo(home.filePath("share/Oxtander/Lanterns/SAVE/options")).isFile());
}

TEST(Package, InstallsIntoAThrowAwayRootAndRemovesCleanly) {
  QTemporaryDir work;
  const Ran packed = RunProgram(VORN_CPACK, {"-G", "DEB", "-B", work.path(), "--config",
                                             VORN_BUILD_DIR "/CPackConfig.cmake"});
  ASSERT_TRUE(packed.ok) << packed.log;
  const QStringList debs = QDir(work.path()).entryList({"vorn_*.deb"}, QDir::Files);
  ASSERT_EQ(debs.size(), 1) << packed.log;
  const QString deb = work.filePath(debs[0]);

  // A root of its own with an empty package database: the package's files alone, with the
  // dependencies taken as there (they are the libraries this machine runs the tests with).
  const QString root = work.filePath("root");
  ASSERT_TRUE(QDir().mkpath(root + "/var/lib/dpkg/info") &&
              QDir().mkpath(root + "/var/lib/dpkg/updates") &&
              test::WriteFile(root + "/var/lib/dpkg/status", ""));
  const QStringList dpkg = {"--root=" + root, "--force-depends", "--force-not-root",
                            "--log=/dev/null"};
  const Ran installed = RunProgram("dpkg", dpkg + QStringList{"-i", deb});
  ASSERT_TRUE(installed.ok) << installed.log;

  const QString program = root + "/usr/bin/vorn";
  const Ran printed = RunProgram(program, {"--game-definition"});
  ASSERT_TRUE(printed.ok) << printed.log;
  EXPECT_EQ(printed.out, ReadBytes(VORN_GAME_DEFINITION));
  EXPECT_TRUE(QFileInfo(root + "/usr/share/applications/" VORN_APP_ID ".desktop").isFile());
  EXPECT_TRUE(QFileInfo(root + "/usr/lib/vorn/engine/ruffle/ruffle.js").isFile());
  EXPECT_EQ(Mode(root + "/var/games/Oxtander"), 01777);

  const Ran removed = RunProgram("dpkg", dpkg + QStringList{"-r", "vorn"});
  ASSERT_TRUE(removed.ok) << removed.log;
  QStringList left;
  for (const char* folder : {"usr", "var/games"}) {
    if (QFileInfo::exists(root + '/' + folder)) left << QString(folder);
  }
  EXPECT_TRUE(left.isEmpty()) << left.join(' ').toStdString() << "\n" << removed.log;
}

}  // namespace
