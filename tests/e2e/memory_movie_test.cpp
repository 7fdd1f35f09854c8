// Movies and resources from memory: the player control on the real engine, in a real window,
// playing the probe movie that the test writes into a stream, and answering the movie's loads
// from its events and its base folder.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>
#include <memory>

#include "bridge/tshockwaveflashex.h"
#include "e2e_main.h"
#include "files.h"
#include "flashhost/engine/installed_engine_code_provider.h"
#include "flashhost/engine/memory_requests.h"
#include "flashhost/tcontentmanager.h"
#include "flashhost/tflashplayercontrol.h"
#include "log_recorder.h"
#include "platform/flash/engine_manifest.h"
#include "platform/flash/engine_setup.h"
#include "qstring_printer.h"
#include "wait.h"

namespace {

using bridge::TShockwaveFlashEx;
using flashhost::TFlashPlayerControl;

const test::BeforeApplication kEngineSettings(&flash::PrepareEngineProcess);

constexpr int kTimeoutMs = 20000;

QString Invoke(const QString& name, const QString& argumentsXml) {
  return "<invoke name=\"" + name + "\" returntype=\"xml\"><arguments>" + argumentsXml +
         "</arguments></invoke>";
}

QString StringNode(const QString& escaped) { return "<string>" + escaped + "</string>"; }

QStringList Sorted(QStringList list) {
  list.sort();
  return list;
}

QString FakePath(int number) {
  return QStringLiteral(
             "Z:\\FromMemory\\46A10F369771449587DE913EFC0A258C\\%1\\"
             "E4ED7C01D28A43418DBF2CB92CC35E56.swf")
      .arg(number);
}

// One player control in a window of its own, hearing the movie's calls through the host's
// wrapper of its Flash object.
class Player {
 public:
  Player(flashhost::TFlashOCXCodeProvider& provider, flashhost::TContentManager& manager)
      : m_window(std::make_unique<QWidget>()) {
    m_window->resize(1366, 768);
    control = new TFlashPlayerControl(m_window.get(), provider, manager);
    control->resize(1366, 768);
    if (control->FlashObject()) {
      m_ex = std::make_unique<TShockwaveFlashEx>(*control->FlashObject());
      m_ex->OnFlashCall = [this](const QString& request) { requests << request; };
      control->FlashObject()->setFailureHandler(
          [this](flash::FlashObject::Failure failure) { failures << failure; });
    }
    m_window->show();
  }
  ~Player() { Destroy(); }

  void Destroy() {
    m_ex.reset();
    m_window.reset();
    control = nullptr;
  }

  QStringList RequestsNamed(const QString& name) const {
    QStringList out;
    for (const QString& r : requests) {
      if (r.startsWith("<invoke name=\"" + name + "\"")) out << r;
    }
    return out;
  }
  bool WaitForRequests(const QString& name, int count) {
    return test::WaitUntil([&] { return RequestsNamed(name).size() >= count; }, kTimeoutMs);
  }
  // Runs the probe's script actions now and waits until the movie took them.
  bool Run(const QJsonArray& actions) {
    bool done = false;
    const QString json = QString::fromUtf8(QJsonDocument(actions).toJson(QJsonDocument::Compact));
    m_ex->CallFunction(Invoke("probeRun", StringNode(json.toHtmlEscaped())),
                       [&](const QString&) { done = true; });
    return test::WaitUntil([&] { return done; }, kTimeoutMs);
  }
  // The outcomes of the movie's loads, as "url: text" or "url: failed", sorted.
  QStringList Loads() const {
    QStringList out;
    for (const QString& r : RequestsNamed("probeLoaded"))
      out << Argument(r, 0) + ": " + Argument(r, 1);
    for (const QString& r : RequestsNamed("probeLoadFailed")) out << Argument(r, 0) + ": failed";
    out.sort();
    return out;
  }
  std::string Dump() const { return ("requests:\n" + requests.join('\n')).toStdString(); }

  TFlashPlayerControl* control = nullptr;  // owned by the window
  QStringList requests;
  QList<flash::FlashObject::Failure> failures;

 private:
  static QString Argument(const QString& request, int index) {
    int start = -1;
    for (int i = 0; i <= index; ++i) start = request.indexOf("<string>", start + 1);
    if (start < 0) return QString();
    start += 8;
    return request.mid(start, request.indexOf("</string>", start) - start);
  }

  std::unique_ptr<QWidget> m_window;
  std::unique_ptr<TShockwaveFlashEx> m_ex;
};

class MemoryMovieTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_provider.IsReady()) << m_provider.LoadError().message().toStdString();
    ASSERT_TRUE(m_folder.isValid());
    QFile probe(VORN_PROBE_MOVIE);
    ASSERT_TRUE(probe.open(QIODevice::ReadOnly));
    m_movie = probe.readAll();
  }

  std::unique_ptr<Player> MakePlayer() { return std::make_unique<Player>(m_provider, m_manager); }

  // Writes the probe's script into `folder`, where the movie reads it as its own file.
  void WriteScript(const QString& folder, const QJsonObject& script) {
    ASSERT_TRUE(test::WriteFile(folder + "/probe-script.json", QJsonDocument(script).toJson()));
  }

  flashhost::InstalledEngineCodeProvider m_provider{flash::EngineFolder()};
  flashhost::TContentManager m_manager{[] { return QDir::currentPath().toStdString(); }};
  QTemporaryDir m_folder;
  QByteArray m_movie;
};

// Every way of handing over a movie that is complete before the engine asks for it, one after
// the other on the same control: each plays at a fake path of its own and calls the host as
// the movie does from its file. A movie completed empty is a movie that does not load.
TEST_F(MemoryMovieTest, AMovieWrittenBeforeTheEngineAsksPlays) {
  auto player = MakePlayer();
  TFlashPlayerControl& control = *player->control;
  const auto manifest = flash::ReadEngineManifest(flash::EngineFolder());
  ASSERT_TRUE(manifest);
  const QString ready =
      Invoke("probeReady", StringNode("WIN " + manifest->flashVersion.split('.').join(',')) +
                               StringNode("PlugIn") + "<number>1366</number><number>768</number>");

  QBuffer buffer(&m_movie);
  ASSERT_TRUE(buffer.open(QIODevice::ReadOnly));
  buffer.seek(100);  // read from its start all the same
  ASSERT_TRUE(control.PlayStream(buffer));
  EXPECT_EQ(QString::fromStdString(control.Movie()), FakePath(1));
  ASSERT_TRUE(player->WaitForRequests("probeReady", 1)) << player->Dump();
  EXPECT_EQ(player->RequestsNamed("probeReady").first(), ready);

  // The engine has layer 0 only: another layer takes nothing, and no path is used up.
  EXPECT_FALSE(control.PlayLayerStream(1, buffer));
  EXPECT_EQ(control.OpenLayerStream(2), nullptr);
  ASSERT_TRUE(control.PlayLayerStream(0, buffer));
  EXPECT_EQ(QString::fromStdString(control.Movie()), FakePath(2));
  ASSERT_TRUE(player->WaitForRequests("probeReady", 2)) << player->Dump();

  std::unique_ptr<QIODevice> stream = control.OpenMovieStream();
  ASSERT_NE(stream, nullptr);
  EXPECT_EQ(stream->write(m_movie.left(5000)), 5000);
  EXPECT_EQ(stream->write(m_movie.mid(5000)), m_movie.size() - 5000);
  stream.reset();
  EXPECT_EQ(QString::fromStdString(control.Movie()), FakePath(3));
  ASSERT_TRUE(player->WaitForRequests("probeReady", 3)) << player->Dump();
  EXPECT_EQ(player->RequestsNamed("probeReady"), QStringList({ready, ready, ready}));
  EXPECT_EQ(player->failures, QList<flash::FlashObject::Failure>());

  control.OpenMovieStream()->close();
  ASSERT_TRUE(test::WaitUntil([&] { return !player->failures.isEmpty(); }, kTimeoutMs));
  EXPECT_EQ(player->failures, QList{flash::FlashObject::Failure::MovieNotLoaded});
}

// The engine asks for the movie before the program has written it: the request waits, the bytes
// reach it as they are written, and the movie plays once the stream is released.
TEST_F(MemoryMovieTest, AMovieWrittenAfterTheEngineAsksIsStreamedToIt) {
  test::LogRecorder log;
  auto player = MakePlayer();
  std::unique_ptr<QIODevice> stream = player->control->OpenMovieStream();
  const QString asked =
      "answering " + flashhost::MemoryMoviePath(player->control->Movie()) + " from memory";
  EXPECT_EQ(stream->write(m_movie.left(100)), 100);
  ASSERT_TRUE(test::WaitUntil([&] { return log.Messages(vorn::LogLevel::Info).contains(asked); },
                              kTimeoutMs))
      << log.Messages(vorn::LogLevel::Info).join('\n').toStdString();

  for (qsizetype at = 100; at < m_movie.size(); at += 1000) {
    EXPECT_EQ(stream->write(m_movie.mid(at, 1000)), std::min<qsizetype>(1000, m_movie.size() - at));
    QCoreApplication::processEvents();
  }
  stream->close();
  ASSERT_TRUE(player->WaitForRequests("probeReady", 1)) << player->Dump();
  EXPECT_EQ(player->failures, QList<flash::FlashObject::Failure>());
}

// The movie's loads below its fake path go to the extended event, then to the plain one, then
// to the base folder, which serves only what really lies in it; the rest fail at once.
TEST_F(MemoryMovieTest, ResourcesComeFromTheEventsThenTheBaseFolder) {
  const QString base = m_folder.filePath("base");
  ASSERT_TRUE(test::WriteFile(base + "/base.txt", "from base"));
  ASSERT_TRUE(test::WriteFile(base + "/sub/deep.txt", "from deep"));
  ASSERT_TRUE(test::WriteFile(m_folder.filePath("secret.txt"), "secret"));
  ASSERT_TRUE(QFile::link(m_folder.filePath("secret.txt"), base + "/link.txt"));
  const QStringList loads = {"ex.txt",          "later.txt",       "empty.txt",    "plain.txt",
                             "base.txt",        "sub/deep.txt",    "missing.txt",  "link.txt",
                             "..%2Fsecret.txt", "..%5Csecret.txt", "../secret.txt"};
  QJsonArray actions;
  for (const QString& url : loads) actions.append(QJsonObject{{"load", url}});
  WriteScript(base, QJsonObject{{"onStart", actions}});

  auto player = MakePlayer();
  TFlashPlayerControl& control = *player->control;
  control.SetBase(base.toStdString());
  QStringList heardEx, heardPlain;
  std::unique_ptr<QIODevice> later;
  control.OnLoadExternalResourceEx = [&](TFlashPlayerControl& sender, const QString& url,
                                         std::unique_ptr<QIODevice>& stream, bool& handled) {
    EXPECT_EQ(&sender, &control);
    heardEx << url;
    if (url == "ex.txt") {
      stream->write("from ex");
      handled = true;
    } else if (url == "later.txt") {
      later = std::move(stream);
      handled = true;
    } else if (url == "empty.txt") {
      handled = true;
    }
  };
  control.OnLoadExternalResource = [&](TFlashPlayerControl& sender, const QString& url,
                                       QIODevice& stream) {
    EXPECT_EQ(&sender, &control);
    heardPlain << url;
    if (url == "plain.txt") stream.write("from plain");
  };
  QBuffer movie(&m_movie);
  ASSERT_TRUE(movie.open(QIODevice::ReadOnly));
  ASSERT_TRUE(control.PlayStream(movie));

  // Every other load has come back before the late answer is written.
  ASSERT_TRUE(
      test::WaitUntil([&] { return player->Loads().size() == loads.size() - 1; }, kTimeoutMs))
      << player->Dump();
  ASSERT_NE(later, nullptr);
  EXPECT_EQ(later->write("from "), 5);
  EXPECT_EQ(later->write("later"), 5);
  later.reset();
  ASSERT_TRUE(test::WaitUntil([&] { return player->Loads().size() == loads.size(); }, kTimeoutMs))
      << player->Dump();

  EXPECT_EQ(player->Loads(),
            Sorted({"../secret.txt: failed", "..%2Fsecret.txt: failed", "..%5Csecret.txt: failed",
                    "base.txt: from base", "empty.txt: ", "ex.txt: from ex",
                    "later.txt: from later", "link.txt: failed", "missing.txt: failed",
                    "plain.txt: from plain", "sub/deep.txt: from deep"}))
      << player->Dump();
  EXPECT_EQ(player->RequestsNamed("probeScript").value(0),
            Invoke("probeScript", StringNode("loaded") + StringNode("")))
      << player->Dump();
  // What stepped out of the movie's folder in its URL never reached the events as it was.
  heardEx.sort();
  EXPECT_EQ(heardEx, QStringList({"../secret.txt", "../secret.txt", "base.txt", "empty.txt",
                                  "ex.txt", "later.txt", "link.txt", "missing.txt", "plain.txt",
                                  "probe-script.json", "sub/deep.txt"}));
  heardPlain.sort();
  EXPECT_EQ(heardPlain,
            QStringList({"../secret.txt", "../secret.txt", "base.txt", "link.txt", "missing.txt",
                         "plain.txt", "probe-script.json", "sub/deep.txt"}));
}

// Two controls get paths 1 and 2, and each hears only the loads of its own movie; a movie
// asking for the other's path, or a destroyed control's, fails at once. A stream that the
// destroyed control's handler kept takes nothing more, and harms nothing.
TEST_F(MemoryMovieTest, EachControlHearsOnlyItsOwnMoviesLoads) {
  auto first = MakePlayer();
  auto second = MakePlayer();
  QStringList heardFirst, heardSecond;
  std::unique_ptr<QIODevice> kept;
  first->control->OnLoadExternalResourceEx = [&](TFlashPlayerControl&, const QString& url,
                                                 std::unique_ptr<QIODevice>& stream,
                                                 bool& handled) {
    heardFirst << url;
    if (url == "kept.txt") kept = std::move(stream);
    handled = url != "probe-script.json";
  };
  second->control->OnLoadExternalResourceEx = [&](TFlashPlayerControl&, const QString& url,
                                                  std::unique_ptr<QIODevice>& stream,
                                                  bool& handled) {
    heardSecond << url;
    if (url == "own.txt") stream->write("the second");
    handled = url != "probe-script.json";
  };
  QBuffer movie(&m_movie);
  ASSERT_TRUE(movie.open(QIODevice::ReadOnly));
  ASSERT_TRUE(first->control->PlayStream(movie));
  ASSERT_TRUE(second->control->PlayStream(movie));
  EXPECT_EQ(QString::fromStdString(first->control->Movie()), FakePath(1));
  EXPECT_EQ(QString::fromStdString(second->control->Movie()), FakePath(2));
  ASSERT_TRUE(first->WaitForRequests("probeReady", 1)) << first->Dump();
  ASSERT_TRUE(second->WaitForRequests("probeReady", 1)) << second->Dump();

  ASSERT_TRUE(first->Run({QJsonObject{{"load", "kept.txt"}}}));
  ASSERT_TRUE(test::WaitUntil([&] { return kept != nullptr; }, kTimeoutMs)) << first->Dump();
  ASSERT_TRUE(
      second->Run({QJsonObject{{"load", "own.txt"}}, QJsonObject{{"load", "../1/kept.txt"}}}));
  ASSERT_TRUE(test::WaitUntil([&] { return second->Loads().size() == 2; }, kTimeoutMs))
      << second->Dump();
  EXPECT_EQ(second->Loads(), QStringList({"../1/kept.txt: failed", "own.txt: the second"}));

  first->Destroy();
  ASSERT_TRUE(second->Run({QJsonObject{{"load", "../1/kept.txt"}}}));
  ASSERT_TRUE(test::WaitUntil([&] { return second->Loads().size() == 3; }, kTimeoutMs))
      << second->Dump();
  EXPECT_EQ(second->Loads().count("../1/kept.txt: failed"), 2) << second->Dump();
  EXPECT_EQ(heardFirst, QStringList({"probe-script.json", "kept.txt"}));
  EXPECT_EQ(heardSecond, QStringList({"probe-script.json", "own.txt"}));

  EXPECT_EQ(kept->write("too late"), -1);
  kept.reset();
}

}  // namespace
