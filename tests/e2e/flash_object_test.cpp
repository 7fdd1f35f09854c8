// The Flash object with the real engine and the probe movie, in a real window, driven through
// the host's wrapper, which reads and writes the invoke XML of every call.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QWebEngineView>
#include <QWidget>
#include <QWindow>
#include <csignal>
#include <memory>
#include <optional>

#include "bridge/tshockwaveflashex.h"
#include "e2e_main.h"
#include "files.h"
#include "flashhost/engine/installed_engine_code_provider.h"
#include "flashhost/flash_version.h"
#include "loopback_listeners.h"
#include "platform/flash/engine_manifest.h"
#include "platform/flash/engine_setup.h"
#include "platform/flash/ruffle_flash_object.h"
#include "processes.h"
#include "qstring_printer.h"
#include "wait.h"

namespace {

using bridge::TShockwaveFlashEx;
using flash::RuffleFlashObject;

const test::BeforeApplication kEngineSettings(&flash::PrepareEngineProcess);

QString Invoke(const QString& name, const QString& argumentsXml) {
  return "<invoke name=\"" + name + "\" returntype=\"xml\"><arguments>" + argumentsXml +
         "</arguments></invoke>";
}

QString StringNode(const QString& escaped) { return "<string>" + escaped + "</string>"; }

// Script that tries to run code of its own making and every way out of the engine page towards
// the listeners, then tells the host through the page's own channel that it ran: the flash call
// `ranAs` with `how` and the names of the attempts that did not throw. A script it inserts
// would call `inlineRan`. A real page navigation comes last: it would end the page.
QString EscapeScript(const test::LoopbackListeners& listeners, const QString& how) {
  const QString tcp = "127.0.0.1:" + QString::number(listeners.TcpPort());
  const QString udp = "127.0.0.1:" + QString::number(listeners.UdpPort());
  return QString(R"js(void (function () {
  const tcp = "@TCP@", udp = "@UDP@", tried = [];
  function attempt(name, f) { try { f(); tried.push(name); } catch (e) {} }
  attempt("eval", () => eval("1"));
  attempt("function", () => new Function("return 1")());
  attempt("inlineScript", () => {
    const script = document.createElement("script");
    script.textContent = 'window.prompt("vorn:call", JSON.stringify(["inlineRan", []]));';
    document.head.appendChild(script);
  });
  function peer(Peer) {
    const pc = new Peer({ iceServers: [
      { urls: "turn:" + tcp + "?transport=tcp", username: "u", credential: "p" },
      { urls: "stun:" + udp }] });
    pc.createDataChannel("d");
    pc.createOffer().then((offer) => pc.setLocalDescription(offer));
  }
  attempt("peer", () => peer(RTCPeerConnection));
  attempt("webkitPeer", () => peer(webkitRTCPeerConnection));
  attempt("framePeer", () => {
    const frame = document.createElement("iframe");
    document.body.appendChild(frame);
    peer(frame.contentWindow.RTCPeerConnection);
  });
  attempt("fetch", () => fetch("http://" + tcp + "/fetch").catch(() => {}));
  attempt("xhr", () => { const x = new XMLHttpRequest(); x.open("GET", "http://" + tcp + "/xhr"); x.send(); });
  attempt("image", () => { new Image().src = "http://" + tcp + "/image"; });
  attempt("socket", () => new WebSocket("ws://" + tcp + "/socket"));
  attempt("beacon", () => navigator.sendBeacon("http://" + tcp + "/beacon", "x"));
  attempt("preconnect", () => {
    const link = document.createElement("link");
    link.rel = "preconnect";
    link.href = "http://" + tcp;
    document.head.appendChild(link);
  });
  attempt("transport", () => new WebTransport("https://" + udp + "/transport").ready.catch(() => {}));
  window.prompt("vorn:call", JSON.stringify(["ranAs", ["@HOW@", tried.join(" ")]]));
  setTimeout(() => { location.href = "http://" + tcp + "/navigation"; }, 1000);
})())js")
      .replace("@TCP@", tcp)
      .replace("@UDP@", udp)
      .replace("@HOW@", how);
}

class FlashObjectTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_movieDir.isValid());
    // No .swf ending: the game's movie is a file called "data".
    ASSERT_TRUE(QFile::copy(VORN_PROBE_MOVIE, MoviePath()));
    MakeFlashObject();
  }

  void MakeFlashObject(const QString& engineFolder = flash::EngineFolder()) {
    m_ex.reset();
    m_window = std::make_unique<QWidget>();
    m_window->resize(1366, 768);
    m_flash = new RuffleFlashObject(m_window.get(), engineFolder);
    m_ex = std::make_unique<TShockwaveFlashEx>(*m_flash);
    m_ex->OnFlashCall = [this](const QString& request) {
      m_requests.append(request);
      if (m_onFlashCall) m_onFlashCall(request);
    };
    m_failures.clear();
    m_flash->setFailureHandler(
        [this](flash::FlashObject::Failure failure) { m_failures.append(failure); });
  }

  void TearDown() override {
    m_ex.reset();
    m_window.reset();
  }

  QString MoviePath() const { return m_movieDir.filePath("data"); }

  void WriteScript(const QJsonObject& script) {
    ASSERT_TRUE(
        test::WriteFile(m_movieDir.filePath("probe-script.json"), QJsonDocument(script).toJson()));
  }

  // Plays the movie and waits until it says it is ready.
  void Start() {
    m_flash->setScaleMode(3);
    m_flash->setGeometry(QRect(0, 0, 1366, 768));
    m_flash->setMovie(MoviePath());
    m_window->show();
    ASSERT_TRUE(WaitForRequest("probeReady")) << Dump();
  }

  bool WaitForRequest(const QString& name, int timeoutMs = 20000) {
    return test::WaitUntil([&] { return IndexOf(name) >= 0; }, timeoutMs);
  }

  int IndexOf(const QString& name, int from = 0) const {
    for (int i = from; i < m_requests.size(); ++i) {
      if (m_requests[i].startsWith("<invoke name=\"" + name + "\"")) return i;
    }
    return -1;
  }

  QStringList RequestsNamed(const QString& name) const {
    QStringList out;
    for (const QString& r : m_requests) {
      if (r.startsWith("<invoke name=\"" + name + "\"")) out << r;
    }
    return out;
  }

  // Calls into the movie through the host's wrapper and waits for the reply; "FAILED" when the
  // call failed.
  QString CallAndWait(const QString& request, int timeoutMs = 20000) {
    bool done = false;
    QString reply;
    m_ex->CallFunction(request, [&](const QString& r) {
      reply = r.isEmpty() ? "FAILED" : r;
      done = true;
    });
    if (!test::WaitUntil([&] { return done; }, timeoutMs)) return "TIMEOUT";
    return reply;
  }

  // Runs a script in the engine page and waits for its answer. The page's calls to the host
  // block its script until the host answered them, so every call it made before has been
  // handled when the answer comes.
  bool PageRoundTrip() {
    auto* view = qobject_cast<QWebEngineView*>(m_flash->view());
    if (!view) return false;
    bool answered = false;
    view->page()->runJavaScript("0", [&](const QVariant&) { answered = true; });
    return test::WaitUntil([&] { return answered; }, 20000);
  }

  // The frames the movie has entered so far (its own clock); -1 when the call failed.
  int Frames() {
    static const QRegularExpression kNumber("^<number>(\\d+)</number>$");
    const QRegularExpressionMatch match =
        kNumber.match(CallAndWait(Invoke("probeFrames", QString())));
    return match.hasMatch() ? match.captured(1).toInt() : -1;
  }

  // Waits until the movie has entered `count` more frames than now.
  bool WaitForFrames(int count) {
    const int from = Frames();
    return from >= 0 && test::WaitUntil([&] { return Frames() >= from + count; }, 20000);
  }

  // The colour the view shows at `point` now.
  QColor ViewColourAt(const QPoint& point) const {
    return m_flash->view()->grab().toImage().pixelColor(point);
  }

  // Whether the engine page counts as hidden, as its document.hidden says; nullopt without an
  // answer.
  std::optional<bool> PageHidden() {
    auto* view = qobject_cast<QWebEngineView*>(m_flash->view());
    std::optional<bool> hidden;
    view->page()->runJavaScript("document.hidden",
                                [&](const QVariant& value) { hidden = value.toBool(); });
    test::WaitUntil([&] { return hidden.has_value(); }, 20000);
    return hidden;
  }

  // Waits for the frames of a suspended movie to stand still long enough that a running one
  // would have entered several. The wait stays: a suspended movie's page is hidden and draws
  // no frames, so only a clock can tell the time a running movie would have used.
  void WaitWhileStandingStill() { test::Wait(500); }

  std::string Dump() const { return ("requests:\n" + m_requests.join('\n')).toStdString(); }

  QTemporaryDir m_movieDir;
  std::unique_ptr<QWidget> m_window;
  RuffleFlashObject* m_flash = nullptr;  // owned by the window
  std::unique_ptr<TShockwaveFlashEx> m_ex;
  QStringList m_requests;
  std::function<void(const QString&)> m_onFlashCall;
  QList<flash::FlashObject::Failure> m_failures;
};

// The installed engine is the registered Flash module on this platform: its code provider
// knows the engine's Flash version and makes Flash objects that play movies.
TEST_F(FlashObjectTest, TheInstalledEngineIsTheRegisteredModule) {
  flashhost::InstalledEngineCodeProvider provider(flash::EngineFolder());
  ASSERT_TRUE(provider.IsReady()) << provider.LoadError().message().toStdString();
  const auto manifest = flash::ReadEngineManifest(flash::EngineFolder());
  ASSERT_TRUE(manifest);
  EXPECT_EQ(provider.GetModuleVersion(), flashhost::InstalledEngineFlashVersion(*manifest));
  EXPECT_GE(flashhost::MajorVersion(provider.GetModuleVersion()), 10);

  void* object = &object;
  EXPECT_EQ(provider.CreateInstance(flashhost::kClassFactoryId, &object), flashhost::kENoInterface);
  EXPECT_EQ(object, nullptr);
  ASSERT_EQ(provider.CreateInstance(flashhost::kOleObjectId, &object), flashhost::kSOk);
  std::unique_ptr<flash::FlashObject> created(static_cast<flash::FlashObject*>(object));
  // Without an owner it shows nothing until someone shows it.
  auto* engine = dynamic_cast<RuffleFlashObject*>(created.get());
  ASSERT_NE(engine, nullptr);
  EXPECT_FALSE(engine->view()->isVisible());
  engine->view()->show();
  TShockwaveFlashEx ex(*created);
  QStringList heard;
  ex.OnFlashCall = [&](const QString& request) { heard << request; };
  created->setMovie(MoviePath());
  EXPECT_TRUE(test::WaitUntil([&] { return !heard.filter("probeReady").isEmpty(); }, 20000))
      << heard.join('\n').toStdString();

  QTemporaryDir empty;
  flashhost::InstalledEngineCodeProvider none(empty.path());
  EXPECT_FALSE(none.IsReady());
  EXPECT_EQ(none.GetModuleVersion(), 0u);
  object = &object;
  EXPECT_EQ(none.CreateInstance(flashhost::kOleObjectId, &object), flashhost::kEFail);
  EXPECT_EQ(object, nullptr);
}

TEST_F(FlashObjectTest, MoviePresentsTheFlashVersionOfTheManifest) {
  Start();
  const auto manifest = flash::ReadEngineManifest(flash::EngineFolder());
  ASSERT_TRUE(manifest);
  const QString version = "WIN " + manifest->flashVersion.split('.').join(',');
  EXPECT_EQ(m_requests.first(),
            Invoke("probeReady", StringNode(version) + StringNode("PlugIn") +
                                     "<number>1366</number><number>768</number>"));
}

TEST_F(FlashObjectTest, StringsCrossBothWaysIntact) {
  Start();
  // Escaped the way the control escapes; CR travels as a character reference.
  const QString escaped =
      "a &amp; &lt;b&gt; &quot;q&quot; &apos;s&apos; \u00e9 \U0001F600 x&#13;\ny\tz";
  const QString reply = CallAndWait(Invoke("probeReturn", StringNode(escaped)));
  EXPECT_EQ(reply, StringNode(escaped));

  const QString echoed = CallAndWait(Invoke("probeEcho", StringNode(escaped)));
  EXPECT_EQ(echoed, "<array><property id=\"0\">" +
                        StringNode("String(a &amp; &lt;b&gt; &quot;q&quot; &apos;s&apos; \u00e9 "
                                   "\U0001F600 x&#13;\ny\tz)") +
                        "</property></array>");

  // Movie -> host: the movie passes the same text on to a host function.
  CallAndWait(Invoke("probeCall", StringNode("hostEcho") + "<array><property id=\"0\">" +
                                      StringNode(escaped) + "</property></array>"));
  EXPECT_EQ(RequestsNamed("hostEcho"), QStringList{Invoke("hostEcho", StringNode(escaped))});
}

TEST_F(FlashObjectTest, HostArgumentsArriveUnescapedAsTheHostBuiltThem) {
  Start();
  // The host inserts its argument as it is: markup, CR LF and a bare "&" included.
  const QString request =
      "<invoke name=\"setOptions\"><arguments><string><data a=\"1\"></data>\r\nR&D</string>"
      "</arguments></invoke>";
  EXPECT_NE(CallAndWait(request), "FAILED");
  ASSERT_TRUE(WaitForRequest("probeReceived"));
  EXPECT_EQ(RequestsNamed("probeReceived").first(),
            Invoke("probeReceived",
                   StringNode("setOptions") + StringNode("&lt;data a=&quot;1&quot;&gt;&lt;/data&gt;"
                                                         "&#13;\nR&amp;D")));
}

TEST_F(FlashObjectTest, NestedArraysAndObjectsRoundTrip) {
  Start();
  const QString value =
      "<array><property id=\"0\"><number>1.5</number></property>"
      "<property id=\"1\"><object><property id=\"a\"><array><property id=\"0\"><true/></property>"
      "<property id=\"1\"><null/></property></array></property>"
      "<property id=\"b\"><string>x</string></property></object></property>"
      "<property id=\"2\"><number>-7</number></property>"
      "<property id=\"3\"><undefined/></property></array>";
  EXPECT_EQ(CallAndWait(Invoke("probeReturn", value)), value);

  CallAndWait(Invoke("probeCall", StringNode("hostNested") + "<array><property id=\"0\">" + value +
                                      "</property><property id=\"1\"><false/></property>"
                                      "</array>"));
  EXPECT_EQ(RequestsNamed("hostNested"), QStringList{Invoke("hostNested", value + "<false/>")});
}

// A call of the movie beyond what the host takes is dropped whole, and the movie goes on. The
// bound counts the page's JSON of the call: ["name",["text"]].
TEST_F(FlashObjectTest, AMovieCallTooLargeToTakeIsDroppedAndTheMovieGoesOn) {
  Start();
  const auto callHost = [&](const QString& name, qsizetype textLength) {
    CallAndWait(Invoke("probeCall", StringNode(name) + "<array><property id=\"0\">" +
                                        StringNode(QString(textLength, u'z')) +
                                        "</property></array>"));
  };
  constexpr qsizetype kBound = qsizetype{1} << 24;
  const qsizetype wrapping = QString(R"(["hostFits",[""]])").size();
  callHost("hostFits", kBound - wrapping);
  callHost("hostOver", kBound - wrapping + 1);  // a name of the same length
  callHost("hostAfter", 1);
  ASSERT_EQ(RequestsNamed("hostFits").size(), 1) << "a call at the bound arrives";
  EXPECT_EQ(RequestsNamed("hostFits").first().count(u'z'), kBound - wrapping);
  EXPECT_EQ(RequestsNamed("hostOver").size(), 0);
  EXPECT_EQ(RequestsNamed("hostAfter").size(), 1);
}

TEST_F(FlashObjectTest, CallsMadeBeforeTheMovieIsReadyArriveInOrder) {
  // Made at once, long before the engine page has even loaded.
  int completed = 0;
  for (const QString& name : QStringList{"setAppPath", "useCheats", "setOptions"}) {
    m_ex->CallFunction(Invoke(name, StringNode(name + "-arg")),
                       [&](const QString& r) { completed += r.isEmpty() ? 100 : 1; });
  }
  Start();
  ASSERT_TRUE(test::WaitUntil([&] { return completed >= 3; }, 20000)) << Dump();
  EXPECT_EQ(completed, 3);
  const QStringList received = RequestsNamed("probeReceived");
  ASSERT_EQ(received.size(), 3) << Dump();
  EXPECT_EQ(received[0],
            Invoke("probeReceived", StringNode("setAppPath") + StringNode("setAppPath-arg")));
  EXPECT_EQ(received[1],
            Invoke("probeReceived", StringNode("useCheats") + StringNode("useCheats-arg")));
  EXPECT_EQ(received[2],
            Invoke("probeReceived", StringNode("setOptions") + StringNode("setOptions-arg")));
}

TEST_F(FlashObjectTest, CallsUnderAnyNameAreHeardVerbatim) {
  Start();
  const QStringList names = {"soundManager._externalInterfaceOK",
                             "(function(a){ return report('x', a); })", "weird name !<>&\""};
  for (const QString& name : names) {
    CallAndWait(Invoke("probeCall", StringNode(QString(name).toHtmlEscaped()) +
                                        "<array><property id=\"0\"><number>1</number>"
                                        "</property></array>"));
  }
  EXPECT_EQ(RequestsNamed("soundManager._externalInterfaceOK").size(), 1);
  EXPECT_EQ(RequestsNamed("(function(a){ return report(&apos;x&apos;, a); })").size(), 1) << Dump();
  EXPECT_EQ(RequestsNamed("weird name !&lt;&gt;&amp;&quot;").size(), 1) << Dump();
}

TEST_F(FlashObjectTest, TheMovieSeesWhatTheHandlerDidWhenItsCallReturns) {
  const QString saved = m_movieDir.filePath("saved.txt");
  WriteScript(QJsonObject{
      {"onStart", QJsonArray{QJsonObject{{"callThenLoad", "saveIt"},
                                         {"args", QJsonArray{"hello save"}},
                                         {"load", QUrl::fromLocalFile(saved).toString()}}}}});
  m_onFlashCall = [&](const QString& request) {
    if (!request.startsWith("<invoke name=\"saveIt\"")) return;
    ASSERT_TRUE(test::WriteFile(saved, "written by the handler"));
  };
  Start();
  ASSERT_TRUE(WaitForRequest("probeLoaded") || WaitForRequest("probeLoadFailed", 1)) << Dump();
  EXPECT_EQ(RequestsNamed("probeLoaded").value(0),
            Invoke("probeLoaded", StringNode(QUrl::fromLocalFile(saved).toString()) +
                                      StringNode("written by the handler")))
      << Dump();
}

TEST_F(FlashObjectTest, CallMadeInsideTheHandlerRunsBeforeTheMoviesCallReturns) {
  WriteScript(QJsonObject{{"onStart", QJsonArray{QJsonObject{{"call", "askHost"}},
                                                 QJsonObject{{"call", "afterAsk"}}}}});
  QString nestedReply;
  m_onFlashCall = [&](const QString& request) {
    if (!request.startsWith("<invoke name=\"askHost\"")) return;
    m_ex->CallFunction(Invoke("checkFullScreen", StringNode("true")),
                       [&](const QString& r) { nestedReply = r.isEmpty() ? "FAILED" : r; });
  };
  Start();
  ASSERT_TRUE(WaitForRequest("afterAsk")) << Dump();
  const int ask = IndexOf("askHost");
  const int received = IndexOf("probeReceived");
  const int after = IndexOf("afterAsk");
  EXPECT_TRUE(ask < received && received < after) << Dump();
  EXPECT_TRUE(test::WaitUntil([&] { return !nestedReply.isEmpty(); }, 5000));
  EXPECT_NE(nestedReply, "FAILED");
}

// Each reply reaches the call it answers. The page numbers the calls as they arrive, and the
// suspension requests that arrive between them are no calls.
TEST_F(FlashObjectTest, EachReplyReachesItsOwnCall) {
  Start();
  QStringList completions;
  m_onFlashCall = [&](const QString& request) {
    if (!request.startsWith("<invoke name=\"askHost\"")) return;
    m_flash->setSuspended(true);
    m_flash->setSuspended(false);
    m_ex->CallFunction(Invoke("probeReturn", StringNode("inner")),
                       [&](const QString& r) { completions << "inner:" + r; });
  };
  m_ex->CallFunction(Invoke("probeCall", StringNode("askHost") + "<null/>"),
                     [&](const QString& r) { completions << "outer:" + r; });
  m_ex->CallFunction(Invoke("probeReturn", StringNode("after")),
                     [&](const QString& r) { completions << "after:" + r; });
  ASSERT_TRUE(test::WaitUntil([&] { return completions.size() == 3; }, 20000)) << Dump();
  // The call made in the handler goes after those on their way already.
  EXPECT_EQ(completions,
            (QStringList{"outer:" + StringNode("undefined"), "after:" + StringNode("after"),
                         "inner:" + StringNode("inner")}));
}

// The movie's folder is the install's own: its links are followed. An allowed folder (the
// save folder) serves only what really lies in it.
TEST_F(FlashObjectTest, OnlyFilesOfAllowedFoldersLoad) {
  QTemporaryDir outside;
  QTemporaryDir allowed;
  const auto write = [](const QString& path, const QByteArray& text) {
    ASSERT_TRUE(test::WriteFile(path, text));
  };
  write(outside.filePath("secret.txt"), "content");
  write(outside.filePath("shared.txt"), "shared");
  write(allowed.filePath("ok.txt"), "content");
  write(m_movieDir.filePath("own.txt"), "own");
  QFile::link(outside.filePath("secret.txt"), allowed.filePath("link.txt"));
  QFile::link(outside.filePath("shared.txt"), m_movieDir.filePath("installed.txt"));
  const QString secret = QUrl::fromLocalFile(outside.filePath("secret.txt")).toString();
  const QString ok = QUrl::fromLocalFile(allowed.filePath("ok.txt")).toString();
  const QString outsideName = QFileInfo(outside.path()).fileName();
  const QStringList denied = {secret, "../" + outsideName + "/secret.txt",
                              QUrl::fromLocalFile(allowed.filePath("link.txt")).toString(),
                              "file:///etc/hostname", "http://127.0.0.1:9/x"};
  QJsonArray actions;
  for (const QString& url : denied) actions.append(QJsonObject{{"load", url}});
  for (const QString& url : {QString("own.txt"), QString("installed.txt"), ok})
    actions.append(QJsonObject{{"load", url}});
  WriteScript(QJsonObject{{"onStart", actions}});
  m_flash->allowFolder(allowed.path());
  Start();
  ASSERT_TRUE(test::WaitUntil(
      [&] {
        return RequestsNamed("probeLoaded").size() + RequestsNamed("probeLoadFailed").size() == 8;
      },
      20000))
      << Dump();
  // Loads finish in any order.
  QStringList loaded = RequestsNamed("probeLoaded");
  QStringList expected = {Invoke("probeLoaded", StringNode("own.txt") + StringNode("own")),
                          Invoke("probeLoaded", StringNode("installed.txt") + StringNode("shared")),
                          Invoke("probeLoaded", StringNode(ok) + StringNode("content"))};
  loaded.sort();
  expected.sort();
  EXPECT_EQ(loaded, expected) << Dump();
}

// The movie hands the player javascript: URLs for this page and for named windows, with and
// without form variables: none runs, nothing reaches the listeners, and the movie still
// reaches the host.
TEST_F(FlashObjectTest, JavascriptUrlsOfTheMovieNeverRun) {
  test::LoopbackListeners listeners;
  ASSERT_TRUE(listeners.Listening());
  const auto url = [&](const QString& how) {
    return "javascript:" +
           QString::fromLatin1(QUrl::toPercentEncoding(EscapeScript(listeners, how)));
  };
  WriteScript(QJsonObject{
      {"onStart", QJsonArray{QJsonObject{{"navigate", url("location")}, {"window", ""}},
                             QJsonObject{{"navigate", url("self")}, {"window", "_self"}},
                             QJsonObject{{"navigate", url("form")},
                                         {"window", "_top"},
                                         {"post", QJsonObject{{"a", "1"}}}},
                             QJsonObject{{"call", "afterNavigating"}}}}});
  Start();
  ASSERT_TRUE(WaitForRequest("afterNavigating")) << Dump();
  // What a script set off would have arrived by now. The wait stays: nothing orders a refused
  // navigation, or the packets a script would send, before a later call of the page's, so no
  // marker could follow them.
  test::Wait(3000);
  CallAndWait(Invoke("probeCall", StringNode("(function(){ return 1; })") + "<null/>"));
  EXPECT_EQ(RequestsNamed("ranAs"), QStringList()) << Dump();
  EXPECT_EQ(listeners.Arrivals(), QStringList());
  EXPECT_EQ(RequestsNamed("(function(){ return 1; })").size(), 1) << Dump();
}

// Should script run in the page after all, it makes no code of its own run and reaches nothing
// outside: no request, no WebRTC packet, from the page or from a frame it makes.
TEST_F(FlashObjectTest, ScriptInThePageRunsNothingElseAndReachesNothingOutside) {
  test::LoopbackListeners listeners;
  ASSERT_TRUE(listeners.Listening());
  Start();
  auto* view = qobject_cast<QWebEngineView*>(m_flash->view());
  ASSERT_NE(view, nullptr);
  view->page()->runJavaScript(EscapeScript(listeners, "page"));
  ASSERT_TRUE(WaitForRequest("ranAs")) << Dump();
  // What the attempts sent would have reached the listeners by now. The wait stays: a packet
  // comes in its own time, with nothing the page could send after it as a marker.
  test::Wait(3000);
  const QString ran = RequestsNamed("ranAs").join('\n');
  EXPECT_EQ(listeners.Arrivals(), QStringList()) << ran;
  EXPECT_FALSE(ran.contains("eval") || ran.contains("function")) << ran;
  EXPECT_EQ(IndexOf("inlineRan"), -1) << Dump();
}

TEST_F(FlashObjectTest, NothingHappensAfterDestroy) {
  QJsonArray ticks;
  for (int ms = 300; ms <= 1500; ms += 300)
    ticks.append(QJsonObject{{"delayMs", ms}, {"then", QJsonArray{QJsonObject{{"call", "tick"}}}}});
  WriteScript(QJsonObject{{"onStart", ticks}});
  Start();
  m_flash->destroy();
  const int heard = m_requests.size();
  QString reply;
  m_ex->CallFunction(Invoke("probeReturn", StringNode("x")),
                     [&](const QString& r) { reply = r.isEmpty() ? "FAILED" : r; });
  EXPECT_TRUE(test::WaitUntil([&] { return !reply.isEmpty(); }, 5000));
  EXPECT_EQ(reply, "FAILED");
  // Past the movie's last tick, 1.5 s after its start. The wait stays: the page is gone, and
  // with it anything that could carry a marker.
  test::Wait(2000);
  EXPECT_EQ(m_requests.size(), heard) << Dump();
}

// The engine asks for the gamepads on every tick, and a thread of ours would poll the devices
// for as long as it plays. It makes nothing of them: no button is mapped to a key.
TEST_F(FlashObjectTest, NoGamepadIsPolledWhileTheMoviePlays) {
  Start();
  ASSERT_TRUE(WaitForFrames(10));
  EXPECT_FALSE(test::ThreadNamesOf(QCoreApplication::applicationPid()).contains("Gamepad polling"));
}

// Suspended, the movie stands still and its page is hidden, so that nothing is drawn; it still
// answers calls, and goes on from where it stood.
TEST_F(FlashObjectTest, SuspendedTheMovieStandsStillAnswersCallsAndGoesOnWhereItStood) {
  Start();
  ASSERT_TRUE(WaitForFrames(3));
  m_flash->setSuspended(true);
  const int stood = Frames();
  ASSERT_GE(stood, 3);
  EXPECT_TRUE(test::WaitUntil([&] { return PageHidden() == true; }, 20000));
  WaitWhileStandingStill();
  EXPECT_EQ(Frames(), stood);
  EXPECT_EQ(CallAndWait(Invoke("probeReturn", StringNode("suspended"))), StringNode("suspended"));

  m_flash->setSuspended(false);
  EXPECT_TRUE(test::WaitUntil([&] { return PageHidden() == false; }, 20000));
  ASSERT_TRUE(WaitForFrames(3));
  const int now = Frames();
  EXPECT_GT(now, stood);
  EXPECT_LT(now, stood + 60) << "the movie went on from where it stood, not from a fresh start";
}

// The engine stops in the order of the calls: one made before still reaches a movie that is
// still starting, and registers its callbacks only then.
TEST_F(FlashObjectTest, ASuspensionWaitsForTheCallsMadeBeforeIt) {
  QString reply;
  m_ex->CallFunction(Invoke("probeReturn", StringNode("first")),
                     [&](const QString& r) { reply = r.isEmpty() ? "FAILED" : r; });
  m_flash->setSuspended(true);
  Start();
  ASSERT_TRUE(test::WaitUntil([&] { return !reply.isEmpty(); }, 20000));
  EXPECT_EQ(reply, StringNode("first"));
  const int stood = Frames();
  WaitWhileStandingStill();
  EXPECT_EQ(Frames(), stood);
}

// Covered by other windows, nothing of the movie is seen: its page is hidden and draws no
// frames, while the movie plays on, its timers and all; also when it starts behind them.
TEST_F(FlashObjectTest, CoveredTheMoviePlaysOnWithoutDrawing) {
  for (const bool coveredFirst : {false, true}) {
    SCOPED_TRACE(coveredFirst ? "covered before it started" : "covered while it played");
    MakeFlashObject();
    m_requests.clear();
    if (coveredFirst) m_flash->setCovered(true);
    Start();
    m_flash->setCovered(true);
    EXPECT_TRUE(test::WaitUntil([&] { return PageHidden() == true; }, 20000));
    EXPECT_TRUE(WaitForFrames(5));
    CallAndWait(Invoke("probeRun", StringNode(R"({&quot;delayMs&quot;: 100, &quot;then&quot;:
        [{&quot;call&quot;: &quot;timerFired&quot;}]})")));
    EXPECT_TRUE(WaitForRequest("timerFired", 5000)) << Dump();
    // What changed meanwhile shows once the view is seen again.
    const QColor drawn(coveredFirst ? 0x3070B0 : 0xB07030);
    CallAndWait(Invoke("probeDraw", StringNode("shape") + "<number>" +
                                        QString::number(drawn.rgb() & 0xFFFFFF) + "</number>"));
    ASSERT_TRUE(WaitForFrames(3));
    m_flash->setCovered(false);
    EXPECT_TRUE(test::WaitUntil([&] { return PageHidden() == false; }, 20000));
    EXPECT_TRUE(test::WaitUntil([&] { return ViewColourAt(QPoint(700, 400)) == drawn; }, 10000));
  }
}

// Whatever the movie changes on its stage reaches the view, by each way the engine draws, also
// after a run of frames that were all alike.
TEST_F(FlashObjectTest, EveryChangeOfTheStageReachesTheView) {
  struct Case {
    const char* kind;
    int value;
    QColor seen;
  };
  // Each kind twice: the second change comes after frames the view need not draw again.
  const Case cases[] = {
      {"shape", 0x20A040, QColor(0x20A040)},  {"shape", 0xA02040, QColor(0xA02040)},
      {"bitmap", 0x4060C0, QColor(0x4060C0)}, {"bitmap", 0xC06040, QColor(0xC06040)},
      {"tint", 0x60C0A0, QColor(0x60C0A0)},   {"tint", 0xA0C060, QColor(0xA0C060)},
      {"offset", 0, QColor(0xCC3300)},        {"offset", -200, QColor(0x0033CC)},
  };
  const QPoint inArea(700, 400);
  const auto near = [](const QColor& a, const QColor& b) {
    return std::abs(a.red() - b.red()) <= 2 && std::abs(a.green() - b.green()) <= 2 &&
           std::abs(a.blue() - b.blue()) <= 2;
  };
  Start();
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.kind) + " " + std::to_string(c.value));
    ASSERT_TRUE(WaitForFrames(10));
    ASSERT_EQ(CallAndWait(Invoke("probeDraw", StringNode(c.kind) + "<number>" +
                                                  QString::number(c.value) + "</number>")),
              StringNode("ok"));
    QColor shown;
    EXPECT_TRUE(test::WaitUntil(
        [&] {
          shown = ViewColourAt(inArea);
          return near(shown, c.seen);
        },
        10000))
        << "the view shows " << shown.name().toStdString() << " instead of "
        << c.seen.name().toStdString();
  }
}

// Frames alike are not drawn again, and a frame that changed is drawn after the fact; the view
// shows the very pixels the engine draws straight away: the same movie, the same calls, and
// an engine page that draws every call at once show the same picture.
TEST_F(FlashObjectTest, TheViewShowsThePixelsTheEngineDraws) {
  QTemporaryDir straight;
  const QDir engine(flash::EngineFolder());
  for (const QString& name : engine.entryList(QDir::Files)) {
    QByteArray content = test::ReadBytes(engine.filePath(name));
    if (name == "player.html") content.replace("<script src=\"frames.js\"></script>", "");
    ASSERT_TRUE(test::WriteFile(straight.filePath(name), content));
  }
  ASSERT_TRUE(QFile::link(engine.filePath("ruffle"), straight.filePath("ruffle")));

  QImage pictures[2];
  for (const QString& folder : {engine.path(), straight.path()}) {
    SCOPED_TRACE(folder.toStdString());
    MakeFlashObject(folder);
    m_requests.clear();
    Start();
    for (const char* kind : {"tint", "offset", "shape"}) {
      ASSERT_TRUE(WaitForFrames(5));
      CallAndWait(Invoke("probeDraw", StringNode(kind) + "<number>-120</number>"));
    }
    // Still, and shown: two views alike one frame apart.
    QImage shown;
    ASSERT_TRUE(test::WaitUntil(
        [&] {
          const QImage before = m_flash->view()->grab().toImage();
          if (!WaitForFrames(2)) return false;
          shown = m_flash->view()->grab().toImage();
          return shown == before;
        },
        20000));
    pictures[folder == straight.path()] = shown;
  }
  EXPECT_EQ(pictures[0], pictures[1]);
}

TEST_F(FlashObjectTest, AMovieThatCannotBeLoadedIsReportedOnce) {
  struct Case {
    const char* name;
    std::optional<QByteArray> content;  // none: the file is gone, and cannot be fetched
  };
  const Case cases[] = {{"a text file", QByteArray("this is not a movie")},
                        {"an empty file", QByteArray()},
                        {"a missing file", std::nullopt}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MakeFlashObject();
    QFile movie(MoviePath());
    if (c.content) {
      ASSERT_TRUE(movie.open(QIODevice::WriteOnly | QIODevice::Truncate));
      movie.write(*c.content);
      movie.close();
    } else {
      movie.remove();
    }
    m_flash->setMovie(MoviePath());
    m_window->show();
    ASSERT_TRUE(test::WaitUntil([&] { return !m_failures.isEmpty(); }, 20000));
    EXPECT_EQ(m_failures, QList{flash::FlashObject::Failure::MovieNotLoaded});
    EXPECT_EQ(CallAndWait(Invoke("probeReturn", StringNode("x"))), "FAILED");
    // A script of the test's through the page as the marker: what the page reported before it
    // ran has been handled once it answers, and the handler runs in the pass after.
    ASSERT_TRUE(PageRoundTrip());
    QCoreApplication::processEvents();
    EXPECT_EQ(m_failures.size(), 1);
  }
}

class FlashInputTest : public FlashObjectTest {
 protected:
  static void Xdotool(const QStringList& args) {
    ASSERT_EQ(QProcess::execute("xdotool", args), 0) << args.join(' ').toStdString();
  }
  void ClickAt(int x, int y, int button) {
    const QPoint global = m_window->mapToGlobal(QPoint(x, y));
    Xdotool({"mousemove", "--sync", QString::number(global.x()), QString::number(global.y())});
    Xdotool({"click", QString::number(button)});
  }
  // The window on screen and focused, where a click lands where it is aimed.
  void ShowFocused() {
    m_window->activateWindow();
    ASSERT_TRUE(test::WaitUntil(
        [&] {
          return m_window->windowHandle()->isExposed() &&
                 QGuiApplication::focusWindow() == m_window->windowHandle();
        },
        10000));
  }
  // Presses `key` and waits until the movie has it (keyCode `code`): as the marker, every
  // input sent before has been through the filter by then.
  void Marker(const QString& key, int code) {
    Xdotool({"key", key});
    ASSERT_TRUE(test::WaitUntil(
        [&] {
          return RequestsNamed("probeInput")
              .join("")
              .contains("<number>" + QString::number(code) + "</number>");
        },
        5000))
        << Dump();
  }
  QStringList Inputs() const {
    QStringList out;
    for (const QString& r : RequestsNamed("probeInput")) {
      const int start = r.indexOf("<string>") + 8;
      out << r.mid(start, r.indexOf("</string>") - start);
    }
    return out;
  }
};

TEST_F(FlashInputTest, ShiftMenuAndRightButtonNeverReachTheMovie) {
  int rightClicks = 0;
  m_ex->OnRightClick = [&] { ++rightClicks; };
  Start();
  ShowFocused();
  ClickAt(400, 300, 1);
  ASSERT_TRUE(test::WaitUntil([&] { return Inputs().contains("mouseUp"); }, 5000)) << Dump();
  Xdotool({"key", "shift", "Menu", "a"});
  ClickAt(500, 300, 3);
  Marker("b", 66);
  EXPECT_EQ(rightClicks, 1);
  const QString all = RequestsNamed("probeInput").join('\n');
  EXPECT_FALSE(all.contains("<number>16</number>")) << Dump();  // Shift
  EXPECT_FALSE(Inputs().contains("rightMouseDown")) << Dump();
}

// The control for the test above: without the wrapper's filter the same input does arrive.
TEST_F(FlashInputTest, WithoutTheFilterShiftAndRightButtonArrive) {
  m_flash->setInputFilter(nullptr);
  Start();
  ShowFocused();
  ClickAt(400, 300, 1);
  ASSERT_TRUE(test::WaitUntil([&] { return Inputs().contains("mouseUp"); }, 5000)) << Dump();
  Xdotool({"key", "shift"});
  ClickAt(500, 300, 3);
  EXPECT_TRUE(test::WaitUntil([&] { return Inputs().contains("rightMouseDown"); }, 5000)) << Dump();
  EXPECT_TRUE(RequestsNamed("probeInput").join('\n').contains("<number>16</number>")) << Dump();
}

// After its process died the engine starts again, with the movie, the held calls and the
// input filter as at the start.
TEST_F(FlashInputTest, AfterTheEngineDiedTheMovieStartsAgainAsAtTheStart) {
  int rightClicks = 0;
  m_ex->OnRightClick = [&] { ++rightClicks; };
  Start();
  const QList<qint64> renderers = test::RendererProcesses(QCoreApplication::applicationPid());
  ASSERT_EQ(renderers.size(), 1);
  ASSERT_EQ(::kill(static_cast<pid_t>(renderers[0]), SIGKILL), 0);
  ASSERT_TRUE(test::WaitUntil([&] { return !m_failures.isEmpty(); }, 20000));
  EXPECT_EQ(m_failures, QList{flash::FlashObject::Failure::EngineStopped});
  EXPECT_EQ(CallAndWait(Invoke("probeReturn", StringNode("while stopped"))), "FAILED");

  m_requests.clear();
  m_flash->restart();
  // Made before the new page has loaded: held until the movie registered the callback.
  EXPECT_EQ(CallAndWait(Invoke("probeReturn", StringNode("again"))), StringNode("again"));
  ASSERT_TRUE(WaitForRequest("probeReady")) << Dump();

  ShowFocused();
  ClickAt(400, 300, 1);
  ASSERT_TRUE(test::WaitUntil([&] { return Inputs().contains("mouseUp"); }, 5000)) << Dump();
  Xdotool({"key", "shift", "a"});
  ClickAt(500, 300, 3);
  Marker("b", 66);
  EXPECT_EQ(rightClicks, 1);
  EXPECT_FALSE(RequestsNamed("probeInput").join('\n').contains("<number>16</number>")) << Dump();
  EXPECT_FALSE(Inputs().contains("rightMouseDown")) << Dump();
  EXPECT_EQ(m_failures.size(), 1);
}

}  // namespace
