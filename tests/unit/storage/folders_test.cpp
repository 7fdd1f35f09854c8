#include "platform/desktop/folders.h"

#include <gtest/gtest.h>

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

TEST(Folders, PerUserDataFolder) {
  QTemporaryDir tmp;
  const QString t = tmp.path();
  const struct {
    std::optional<QString> xdg;
    std::optional<QString> home;
    QString expected;
  } cases[] = {
      {t + u"/xdg/"_s, t, t + u"/xdg"_s},
      {u"relative/xdg"_s, t, t + u"/.local/share"_s},  // relative values are ignored
      {u""_s, t + u"/"_s, t + u"/.local/share"_s},
      {std::nullopt, t, t + u"/.local/share"_s},
      {std::nullopt, std::nullopt, u""_s},
  };
  for (const auto& c : cases) {
    const ScopedEnv xdg("XDG_DATA_HOME", c.xdg);
    const ScopedEnv home("HOME", c.home);
    EXPECT_EQ(PerUserDataFolder(), c.expected) << c.xdg.value_or(u"(unset)"_s);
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
      {u"relative"_s, u"/var/games"_s},
  };
  for (const auto& c : cases) {
    const ScopedEnv env("VORN_SHARED_DATA_DIR", c.env);
    EXPECT_EQ(SharedDataFolder(), c.expected);
  }
}

}  // namespace
}  // namespace desktop
