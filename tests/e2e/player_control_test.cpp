// The player control's Flash properties, methods and events on the real engine, in a real
// window, with the probe movie: its loads, calls both ways and playback through the forwards.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <QWidget>
#include <QWindow>
#include <memory>

#include "e2e_main.h"
#include "flashhost/engine/installed_engine_code_provider.h"
#include "flashhost/tcontentmanager.h"
#include "flashhost/tflashplayercontrol.h"
#include "platform/flash/engine_manifest.h"
#include "platform/flash/engine_setup.h"
#include "platform/flash/ruffle_flash_object.h"
#include "qstring_printer.h"
#include "wait.h"

namespace {

using flashhost::TFlashPlayerControl;

const test::BeforeApplication kEngineSettings(&flash::PrepareEngineProcess);

constexpr int kTimeoutMs = 20000;

std::string Invoke(const std::string& name, const std::string& argumentsXml) {
  return "<invoke name=\"" + name + "\" returntype=\"xml\"><arguments>" + argumentsXml +
         "</arguments></invoke>";
}

class PlayerControlTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_provider.IsReady()) << m_provider.LoadError().message().toStdString();
    m_window.resize(1366, 768);
    control = new TFlashPlayerControl(&m_window, m_provider, m_manager);
    control->resize(1366, 768);
    control->OnFlashCall = [this](TFlashPlayerControl&, const QString& request) {
      requests << request;
    };
    control->OnReadyStateChange = [this](TFlashPlayerControl&, std::int32_t state) {
      events << QStringLiteral("ready state %1").arg(state);
    };
    control->OnProgress = [this](TFlashPlayerControl&, std::int32_t percent) {
      events << QStringLiteral("progress %1").arg(percent);
    };
    m_window.show();
  }

  int Ready() const { return int(requests.filter("<invoke name=\"probeReady\"").size()); }
  bool WaitForReady(int count) {
    return test::WaitUntil([&] { return Ready() >= count; }, kTimeoutMs);
  }
  std::string Dump() const {
    return ("events:\n" + events.join('\n') + "\nrequests:\n" + requests.join('\n')).toStdString();
  }

  flashhost::InstalledEngineCodeProvider m_provider{flash::EngineFolder()};
  flashhost::TContentManager m_manager{[] { return QDir::currentPath().toStdString(); }};
  QWidget m_window;
  TFlashPlayerControl* control = nullptr;  // the window's
  QStringList requests;
  QStringList events;
};

// From its file and from a stream: each movie set starts a load that completes, told in order;
// a movie complete answers calls made in the event.
TEST_F(PlayerControlTest, PlaysTheProbeFromAFileAndFromAStream) {
  const QStringList aLoad = {"ready state 0", "progress 100", "ready state 4"};
  QStringList answers;
  control->OnReadyStateChange = [&](TFlashPlayerControl& sender, std::int32_t state) {
    events << QStringLiteral("ready state %1").arg(state);
    if (state == 4)
      answers << QString::fromStdString(
          sender.CallFunction(Invoke("probeReturn", "<string>complete</string>")));
  };
  EXPECT_EQ(control->GetMajorVersion(), 32);
  EXPECT_EQ(control->GetEffectiveVersion(), 8);

  control->SetMovie(VORN_PROBE_MOVIE);
  ASSERT_TRUE(WaitForReady(1)) << Dump();
  EXPECT_EQ(events, aLoad);
  EXPECT_EQ(control->ReadyState(), 4);
  EXPECT_EQ(control->PercentLoaded(), 100);
  EXPECT_GE(control->TotalFrames(), 1);
  EXPECT_EQ(control->Movie(), VORN_PROBE_MOVIE);

  QFile file(VORN_PROBE_MOVIE);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  ASSERT_TRUE(control->PlayStream(file));
  ASSERT_TRUE(WaitForReady(2)) << Dump();
  EXPECT_EQ(events, aLoad + aLoad);
  EXPECT_EQ(control->ReadyState(), 4);
  EXPECT_EQ(answers, QStringList(2, "<string>complete</string>"));
}

// CallFunction reaches the movie; the movie's call fires FlashCall, whose handler answers it
// with SetReturnValue. A CallFunction made inside that handler could never be answered, as the
// movie waits for the handler: it fails at once.
TEST_F(PlayerControlTest, CallsGoBothWays) {
  control->SetMovie(VORN_PROBE_MOVIE);
  ASSERT_TRUE(WaitForReady(1)) << Dump();
  EXPECT_EQ(control->CallFunction(Invoke("probeReturn", "<string>a &amp; b</string>")),
            "<string>a &amp; b</string>");

  flashhost::HResult nestedCode = flashhost::kSOk;
  control->OnFlashCall = [&](TFlashPlayerControl& sender, const QString& request) {
    requests << request;
    if (!request.startsWith("<invoke name=\"hostAnswer\"")) return;
    try {
      sender.CallFunction(Invoke("probeReturn", "<number>1</number>"));
    } catch (const flashhost::Error& error) {
      nestedCode = error.code();
    }
    sender.SetReturnValue("<string>from the host</string>");
  };
  EXPECT_EQ(control->CallFunction(Invoke("probeCall",
                                         "<string>hostAnswer</string><array>"
                                         "<property id=\"0\"><number>5</number>"
                                         "</property></array>")),
            "<string>String(from the host)</string>");
  EXPECT_EQ(requests.last(),
            "<invoke name=\"hostAnswer\" returntype=\"xml\"><arguments><number>5</number>"
            "</arguments></invoke>");
  EXPECT_EQ(nestedCode, flashhost::kEFail);

  // Outside a FlashCall there is no call to give a value to.
  try {
    control->SetReturnValue("<null/>");
    ADD_FAILURE() << "no error";
  } catch (const flashhost::Error& error) {
    EXPECT_EQ(error.code(), flashhost::kEUnexpected);
  }
}

TEST_F(PlayerControlTest, TheMoviesFSCommandArrivesInDeclaredOrder) {
  QStringList heard;
  control->OnFSCommand = [&](TFlashPlayerControl&, const QString& command, const QString& args) {
    heard << command + " | " + args;
  };
  control->SetMovie(VORN_PROBE_MOVIE);
  ASSERT_TRUE(WaitForReady(1)) << Dump();
  EXPECT_EQ(control->CallFunction(
                Invoke("probeRun",
                       "<string>{&quot;fscommand&quot;: &quot;quit&quot;, &quot;args&quot;: "
                       "&quot;now &amp; then&quot;}</string>")),
            "<string>ok</string>");
  ASSERT_TRUE(test::WaitUntil([&] { return !heard.isEmpty(); }, kTimeoutMs));
  EXPECT_EQ(heard, QStringList{"quit | now & then"});
}

TEST_F(PlayerControlTest, PlayAndStopChangeThePlayingState) {
  control->SetMovie(VORN_PROBE_MOVIE);
  ASSERT_TRUE(WaitForReady(1)) << Dump();
  ASSERT_TRUE(test::WaitUntil([&] { return control->IsPlaying(); }, kTimeoutMs));

  control->Stop();
  ASSERT_TRUE(test::WaitUntil([&] { return !control->IsPlaying(); }, kTimeoutMs));
  EXPECT_FALSE(control->Playing());
  // A paused movie still answers.
  EXPECT_EQ(control->CallFunction(Invoke("probeReturn", "<true/>")), "<true/>");

  control->Play();
  ASSERT_TRUE(test::WaitUntil([&] { return control->IsPlaying(); }, kTimeoutMs));
  control->SetPlaying(false);
  ASSERT_TRUE(test::WaitUntil([&] { return !control->Playing(); }, kTimeoutMs));
}

// What the engine does not offer is refused as an object refuses: the value set stays, the
// method throws E_NOTIMPL. What it offers at the movie's start reaches the next movie.
TEST_F(PlayerControlTest, WhatTheEngineOffersAndWhatItRefuses) {
  control->SetLoop(true);
  EXPECT_TRUE(control->Loop());
  control->SetSWRemote("remote");
  EXPECT_EQ(control->SWRemote(), "remote");
  try {
    control->Zoom(50);
    ADD_FAILURE() << "no error";
  } catch (const flashhost::Error& error) {
    EXPECT_EQ(error.code(), flashhost::kENotImpl);
  }

  // The probe reads its script before it registers its callbacks when it has this FlashVar.
  control->SetFlashVars("registerDelayMs=0");
  control->SetBGColor("#102030");
  EXPECT_EQ(control->BackgroundColor(), 0x102030);
  control->SetQuality2("bogus");  // refused: the one before stays
  EXPECT_EQ(control->Quality2(), "high");
  control->SetAlignMode(4 | 1);  // top, left
  EXPECT_EQ(control->SAlign(), "TL");
  control->SetMovie(VORN_PROBE_MOVIE);
  ASSERT_TRUE(WaitForReady(1)) << Dump();
  EXPECT_TRUE(requests.first().startsWith("<invoke name=\"probeScript\"")) << Dump();
}

// As start-up makes one: with the engine's Flash object but no parent. It shows no window, of
// its own or of its engine's, and its engine has not even loaded its page, which would only
// slow the game's start; a movie set loads it.
TEST(PlayerControlWithoutParentTest, ShowsNoWindowAndLoadsNothing) {
  flashhost::InstalledEngineCodeProvider provider(flash::EngineFolder());
  ASSERT_TRUE(provider.IsReady());
  flashhost::TContentManager manager([] { return QDir::currentPath().toStdString(); });
  TFlashPlayerControl control(nullptr, provider, manager);
  auto* engine = dynamic_cast<flash::RuffleFlashObject*>(control.FlashObject());
  ASSERT_NE(engine, nullptr);
  QWebEnginePage* page = static_cast<QWebEngineView*>(engine->view())->page();
  QCoreApplication::processEvents();
  EXPECT_TRUE(page->requestedUrl().isEmpty());
  EXPECT_EQ(control.windowHandle(), nullptr);
  for (QWindow* window : QGuiApplication::allWindows()) EXPECT_FALSE(window->isVisible());

  QStringList calls;
  control.OnFlashCall = [&](TFlashPlayerControl&, const QString& request) { calls << request; };
  control.SetMovie(VORN_PROBE_MOVIE);
  EXPECT_FALSE(page->requestedUrl().isEmpty());
  ASSERT_TRUE(test::WaitUntil([&] { return !calls.filter("probeReady").isEmpty(); }, kTimeoutMs));
  EXPECT_EQ(control.windowHandle(), nullptr);
}

// A control without a Flash object, as start-up makes one when there is no engine.
TEST(PlayerControlWithoutObjectTest, PaintsTheWindowColourAndKeepsValues) {
  flashhost::TContentManager manager([] { return QDir::currentPath().toStdString(); });
  TFlashPlayerControl control(nullptr, manager);
  control.SetMovie("movie.swf");
  control.SetBackgroundColor(0x123456);
  EXPECT_EQ(control.Movie(), "movie.swf");
  EXPECT_EQ(control.BackgroundColor(), 0x123456);
  EXPECT_EQ(control.GetMajorVersion(), -1);
  EXPECT_NO_THROW(control.Play());
  EXPECT_EQ(control.CurrentFrame(), 0);

  const QImage image = control.grab().toImage();
  EXPECT_EQ(image.size(), QSize(100, 100));
  EXPECT_EQ(image.pixelColor(50, 50), control.palette().color(QPalette::Base));
}

}  // namespace
