#include "platform/desktop/folders.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <optional>

#include "qstring_printer.h"

namespace desktop {
namespace {

using namespace Qt::Literals::StringLiterals;

// Sets (or, with nullopt, removes) an environment variable for one scope.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const std::optional<QString>& value)
      : m_name(name), m_had(qEnvironmentVariableIsSet(name)), m_old(qgetenv(name)) {
    if (value) {
      qputenv(name, value->toLocal8Bit());
    } else {
      qunsetenv(name);
    }
  }
  ~ScopedEnv() {
    if (m_had) {
      qputenv(m_name, m_old);
    } else {
      qunsetenv(m_name);
    }
  }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  const char* m_name;
  bool m_had;
  QByteArray m_old;
};

// The home folder the user database has for us, as the system's own tools read it.
QString DatabaseHome() {
  const passwd* entry = ::getpwuid(::getuid());
  return entry ? QFile::decodeName(entry->pw_dir) : QString();
}

TEST(Folders, PerUserDataFolder) {
  QTemporaryDir tmp;
  const QString t = tmp.path();
  ASSERT_FALSE(DatabaseHome().isEmpty());
  const struct {
    std::optional<QString> xdg;
    std::optional<QString> home;
    QString expected;
  } cases[] = {
      {t + u"/xdg/"_s, t, t + u"/xdg"_s},
      {u"relative/xdg"_s, t, t + u"/.local/share"_s},  // relative values are ignored
      {u""_s, t + u"/"_s, t + u"/.local/share"_s},
      {std::nullopt, t, t + u"/.local/share"_s},
      // Without HOME, the user database tells the home folder.
      {std::nullopt, std::nullopt, DatabaseHome() + u"/.local/share"_s},
      {std::nullopt, u"relative"_s, DatabaseHome() + u"/.local/share"_s},
      // The root folder is no place for saves.
      {u"/"_s, u"/"_s, u""_s},
  };
  for (const auto& c : cases) {
    const ScopedEnv xdg("XDG_DATA_HOME", c.xdg);
    const ScopedEnv home("HOME", c.home);
    vorn::Error error;
    EXPECT_EQ(PerUserDataFolder(&error), c.expected) << c.xdg.value_or(u"(unset)"_s);
    EXPECT_EQ(!error.isSet(), !c.expected.isEmpty()) << error.message();
    if (!c.expected.isEmpty()) {
      EXPECT_TRUE(QFileInfo(c.expected).isDir()) << "a fresh data home is created";
    }
  }
}

TEST(Folders, SharedDataFolder) {
  QTemporaryDir tmp;
  const struct {
    std::optional<QString> env;
    QString expected;
  } cases[] = {
      {std::nullopt, u"/var/games"_s},
      {tmp.path() + u"/"_s, tmp.path()},
      // Set, but to no usable folder: none, rather than a folder the user did not name.
      {u""_s, u""_s},
      {u"relative"_s, u""_s},
      {u"/"_s, u""_s},
  };
  for (const auto& c : cases) {
    const ScopedEnv env("VORN_SHARED_DATA_DIR", c.env);
    vorn::Error error;
    EXPECT_EQ(SharedDataFolder(&error), c.expected) << c.env.value_or(u"(unset)"_s);
    EXPECT_EQ(!error.isSet(), !c.expected.isEmpty()) << error.message();
  }
}

}  // namespace
}  // namespace desktop
