#include "platform/flash/content_scheme.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <string>

#include "files.h"

namespace flash {
namespace {

// Real folders, files and links: the engine and movie folders as an install leaves them, the
// save folder as other users may have left it, and what lies outside all three.
class ContentPaths : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_root.isValid());
    for (const char* folder : {"engine/ruffle", "movie", "movie2", "save", "outside", "shared"})
      ASSERT_TRUE(QDir(m_root.path()).mkpath(folder));
    for (const char* file :
         {"engine/player.html", "engine/ruffle/ruffle.js", "movie/own.txt", "movie2/sibling.txt",
          "save/ok.txt", "outside/secret.txt", "shared/lib.js"})
      Write(file);
    const std::pair<const char*, const char*> links[] = {
        {"engine/linked.js", "shared/lib.js"},
        {"movie/out.txt", "outside/secret.txt"},
        {"movie/assets", "shared"},
        {"movie/saves", "save"},
        {"save/in.txt", "save/ok.txt"},
        {"save/out.txt", "outside/secret.txt"},
        {"save/dir", "outside"},
    };
    for (const auto& [link, target] : links) ASSERT_TRUE(QFile::link(Path(target), Path(link)));
    m_roots.engineFolder = Path("engine");
    m_roots.installFolders = {Path("movie")};
    m_roots.confinedFolders = {Path("save")};
  }

  QString Path(const QString& relative) const { return m_root.filePath(relative); }

  // Each file holds its own name, so a test sees which file was served.
  void Write(const QString& relative) {
    ASSERT_TRUE(test::WriteFile(Path(relative), relative.toUtf8()));
  }

  // What a request for `url` serves: the content of the file, or "refused".
  std::string Served(const QString& url) const {
    const auto path = ResolveContentUrl(m_roots, QUrl(url));
    if (!path) return "refused";
    return test::ReadBytes(*path).toStdString();
  }

  QTemporaryDir m_root;
  ContentRoots m_roots;
};

struct Case {
  const char* url;     // "@" stands for the folder all the others are in
  const char* served;  // the file served, or "refused"
};

TEST_F(ContentPaths, ServesInstallFoldersAsInstalledAndConfinesTheSaveFolder) {
  const Case cases[] = {
      // The engine folder: its files and links wherever they lead, but no step out of it.
      {"vorn://app/engine/player.html", "engine/player.html"},
      {"vorn://app/engine/ruffle/ruffle.js", "engine/ruffle/ruffle.js"},
      {"vorn://app/engine/linked.js", "shared/lib.js"},
      {"vorn://app/engine/../outside/secret.txt", "refused"},
      {"vorn://app/engine/%2e%2e/outside/secret.txt", "refused"},
      {"vorn://app/engine/ruffle", "refused"},
      {"vorn://app/engine/missing.js", "refused"},
      {"vorn://elsewhere/engine/player.html", "refused"},
      // The movie's folder: the same.
      {"vorn://app/file@/movie/own.txt", "movie/own.txt"},
      {"vorn://app/file@/movie/out.txt", "outside/secret.txt"},
      {"vorn://app/file@/movie/assets/lib.js", "shared/lib.js"},
      {"vorn://app/file@/movie/../outside/secret.txt", "refused"},
      {"vorn://app/file@/movie/%2E%2E/outside/secret.txt", "refused"},
      {"vorn://app/file@/movie/assets%2F..%2F..%2Foutside/secret.txt", "refused"},
      {"vorn://app/file@/movie/%252e%252e/outside/secret.txt", "refused"},
      {"vorn://app/file@/movie/own.txt%00.png", "refused"},
      {"vorn://app/file@/movie2/sibling.txt", "refused"},
      {"vorn://app/file@/outside/secret.txt", "refused"},
      {"vorn://app/file/etc/hostname", "refused"},
      {"vorn://app/file@/movie", "refused"},
      // The save folder: only files that really lie in it, however the path reaches it.
      {"vorn://app/file@/save/ok.txt", "save/ok.txt"},
      {"vorn://app/file@/save/in.txt", "save/ok.txt"},
      {"vorn://app/file@/save/out.txt", "refused"},
      {"vorn://app/file@/save/dir/secret.txt", "refused"},
      {"vorn://app/file@/movie/saves/ok.txt", "save/ok.txt"},
      {"vorn://app/file@/movie/saves/out.txt", "refused"},
      {"vorn://app/file@/save/../outside/secret.txt", "refused"},
      // Neither of our two kinds of path.
      {"vorn://app@/movie/own.txt", "refused"},
  };
  for (const Case& c : cases) {
    const QString url = QString(c.url).replace("@", m_root.path());
    EXPECT_EQ(Served(url), c.served) << url.toStdString();
  }
}

TEST_F(ContentPaths, ASaveFolderInsideTheMoviesFolderStaysConfined) {
  ASSERT_TRUE(QFile::link(Path("outside/secret.txt"), Path("movie/saved-link.txt")));
  m_roots.confinedFolders = {Path("movie")};
  m_roots.installFolders = {m_root.path()};
  EXPECT_EQ(Served("vorn://app/file" + Path("movie/own.txt")), "movie/own.txt");
  EXPECT_EQ(Served("vorn://app/file" + Path("movie/saved-link.txt")), "refused");
  EXPECT_EQ(Served("vorn://app/file" + Path("movie2/sibling.txt")), "movie2/sibling.txt");
}

// A folder that serves only what really lies in it, as a control's base folder does: paths
// with ".." are resolved, not refused, and count where they really lead, as links do.
TEST_F(ContentPaths, AConfinedFileReallyLiesInItsFolder) {
  const Case cases[] = {
      {"save/ok.txt", "save/ok.txt"},
      {"save/in.txt", "save/ok.txt"},
      {"save/../save/ok.txt", "save/ok.txt"},
      {"movie/saves/ok.txt", "save/ok.txt"},
      {"save/out.txt", "refused"},
      {"save/dir/secret.txt", "refused"},
      {"save/../outside/secret.txt", "refused"},
      {"save//../outside/secret.txt", "refused"},
      {"save/dir/../save/ok.txt", "save/ok.txt"},
      {"save", "refused"},
      {"save/missing.txt", "refused"},
  };
  for (const char* folder : {"save", "movie/saves"}) {
    for (const Case& c : cases) {
      const auto file = ConfinedFile(Path(folder), Path(c.url));
      const std::string served = file ? test::ReadBytes(*file).toStdString() : "refused";
      EXPECT_EQ(served, c.served) << folder << " " << c.url;
    }
  }
}

}  // namespace
}  // namespace flash
