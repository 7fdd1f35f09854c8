// The component's process-wide objects: start-up and shutdown, each once, in order, over a
// platform that records what it was asked; and what the hooks find before, during and after.
#include "flashhost/flash_host_component.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "content_fakes.h"

namespace {

using flashhost::ComponentPlatform;
using flashhost::Error;
using flashhost::FlashHostComponent;
using testing::ElementsAre;

// A provider that says when it goes: its destructor is where the Flash module is unloaded.
class RecordingProvider final : public flashhost::TFlashOCXCodeProvider {
 public:
  RecordingProvider(std::vector<std::string>& log, const FlashHostComponent& component)
      : m_log(log), m_component(component) {}
  ~RecordingProvider() override {
    // The module's detach code runs now; what it would call finds no hook state.
    m_log.push_back(m_component.ClassNames() ? "provider freed, hooks live" : "provider freed");
  }
  flashhost::HResult CreateInstance(const flashhost::Guid&, void**) override {
    return flashhost::kEFail;
  }

 private:
  std::vector<std::string>& m_log;
  const FlashHostComponent& m_component;
};

struct Failures {
  bool urlLibrary = false;
  bool userInterfaceLibrary = false;
};

class RecordingPlatform final : public ComponentPlatform {
 public:
  RecordingPlatform(std::vector<std::string>& log, const FlashHostComponent& component,
                    Failures failures = {})
      : m_log(log), m_component(component), m_failures(failures) {}

  std::unique_ptr<flashhost::TFlashOCXCodeProvider> CreateCodeProvider() override {
    // The module's entry point runs in here, before anything else of the component exists.
    m_log.push_back(m_component.ClassNames() || m_component.ContentManager()
                        ? "provider made, hooks live"
                        : "provider made");
    return std::make_unique<RecordingProvider>(m_log, m_component);
  }
  std::string CurrentDirectory() override { return "/current"; }
  bool OpenUrlLibrary(Error* error) override {
    m_log.push_back(m_component.ContentManager() ? "url library" : "url library, no manager");
    if (m_failures.urlLibrary) return Error::Set(error, "LoadLibrary(urlmon.dll) failed");
    return true;
  }
  bool OpenUserInterfaceLibrary(Error* error) override {
    m_log.push_back("user interface library");
    if (m_failures.userInterfaceLibrary) return Error::Set(error, "LoadLibrary(user32.dll) failed");
    return true;
  }
  void CloseLibraries() override { m_log.push_back("libraries closed"); }

 private:
  std::vector<std::string>& m_log;
  const FlashHostComponent& m_component;
  Failures m_failures;
};

TEST(FlashHostComponentTest, StartupMakesEverythingOnceAndShutdownFreesItOnce) {
  std::vector<std::string> log;
  FlashHostComponent component;
  EXPECT_EQ(component.CodeProvider(), nullptr);
  EXPECT_EQ(component.ClassNames(), nullptr);
  EXPECT_EQ(component.ContentManager(), nullptr);
  component.Shutdown();  // before start-up: nothing to free, and start-up still runs after it

  Error error;
  ASSERT_TRUE(component.Startup(std::make_unique<RecordingPlatform>(log, component), &error));
  EXPECT_FALSE(error.isSet());
  EXPECT_THAT(log, ElementsAre("provider made", "url library", "user interface library"));
  EXPECT_TRUE(component.IsStarted());
  ASSERT_NE(component.CodeProvider(), nullptr);
  ASSERT_NE(component.ContentManager(), nullptr);
  test::FakeControl noBase;  // the manager's current directory is the platform's
  EXPECT_EQ(component.ContentManager()->GetControlBase(noBase), "/current");
  EXPECT_TRUE(component.AudioOn());
  EXPECT_EQ(component.Volume(), 100);
  flashhost::TMapString2String* classNames = component.ClassNames();
  flashhost::TContentManager* manager = component.ContentManager();

  // A second start-up makes nothing and asks the platform for nothing.
  EXPECT_TRUE(component.Startup(std::make_unique<RecordingPlatform>(log, component), &error));
  EXPECT_EQ(log.size(), 3u);
  EXPECT_EQ(component.ClassNames(), classNames);
  EXPECT_EQ(component.ContentManager(), manager);

  log.clear();
  component.Shutdown();
  component.Shutdown();
  EXPECT_THAT(log, ElementsAre("provider freed", "libraries closed"));
  EXPECT_EQ(component.CodeProvider(), nullptr);
  EXPECT_EQ(component.ClassNames(), nullptr);
  EXPECT_EQ(component.ContentManager(), nullptr);
  // Once shut down it stays down: start-up does not run again.
  EXPECT_TRUE(component.Startup(std::make_unique<RecordingPlatform>(log, component)));
  EXPECT_EQ(component.ContentManager(), nullptr);
  EXPECT_EQ(log.size(), 2u);
}

TEST(FlashHostComponentTest, AMissingLibraryEndsStartupWithItsMessageAndLeavesTheRestUnmade) {
  const Failures cases[] = {{.urlLibrary = true}, {.userInterfaceLibrary = true}};
  for (const Failures& failures : cases) {
    std::vector<std::string> log;
    FlashHostComponent component;
    Error error;
    EXPECT_FALSE(
        component.Startup(std::make_unique<RecordingPlatform>(log, component, failures), &error));
    EXPECT_EQ(error.message(), failures.urlLibrary ? "LoadLibrary(urlmon.dll) failed"
                                                   : "LoadLibrary(user32.dll) failed");
    EXPECT_FALSE(component.IsStarted());
    // What came before the library is there; the sample-width map, made last, is not.
    EXPECT_NE(component.ContentManager(), nullptr);
    auto lock = component.LockWaveOutput();
    EXPECT_TRUE(lock.owns_lock());
    std::vector<std::uint8_t> buffer = {1, 2, 3, 4};
    component.WaveOutputOpened(9, 16);
    component.PrepareWaveWrite(9, buffer);
    EXPECT_THAT(buffer, ElementsAre(1, 2, 3, 4));
    lock.unlock();

    // Asked again, it answers the same without trying again.
    Error again;
    const std::size_t asked = log.size();
    EXPECT_FALSE(component.Startup(std::make_unique<RecordingPlatform>(log, component), &again));
    EXPECT_EQ(again.message(), error.message());
    EXPECT_EQ(log.size(), asked);

    log.clear();
    component.Shutdown();
    EXPECT_THAT(log, ElementsAre("provider freed", "libraries closed"));
  }
}

TEST(FlashHostComponentTest, WaveHooksBeforeStartupTakeNoLockAndRecordNothing) {
  FlashHostComponent component;
  EXPECT_FALSE(component.LockWaveOutput().owns_lock());
  component.WaveOutputOpened(1, 16);
  std::vector<std::uint8_t> buffer = {0x10, 0x27};
  component.PrepareWaveWrite(1, buffer);
  EXPECT_THAT(buffer, ElementsAre(0x10, 0x27));
}

TEST(RenamedWindowClassTest, NameAndSignedModuleNumber) {
  EXPECT_EQ(flashhost::RenamedWindowClass("MacromediaFlashPlayerActiveX", 4206592),
            "FlashPlayerControl_MacromediaFlashPlayerActiveX_4206592");
  EXPECT_EQ(flashhost::RenamedWindowClass("a", -2147483647 - 1),
            "FlashPlayerControl_a_-2147483648");
}

}  // namespace
