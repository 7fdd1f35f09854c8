#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "flashhost/flash_host_component.h"
#include "flashhost/win32/handle_byte_stream.h"
#include "flashhost/win32/win32_component_platform.h"
#include "test_modules.h"

// The stand-in Flash control as the process's component loads it at start-up, in a Wine test
// program of its own (the component starts once per process). Include it in one source file of
// the program: it adds the environment that starts and stops the component.
namespace test {

// The stand-in where the registry would name the Flash module's file.
class StandinAsRegisteredModule final : public flashhost::RegisteredFlashModule {
 public:
  std::optional<std::string> Path(flashhost::Error*) const override {
    return OwnMachineModules().standinFlash;
  }
  std::unique_ptr<flashhost::ByteStream> Open(const std::string& path,
                                              flashhost::Error* error) const override {
    return flashhost::win32::HandleByteStream::OpenForSharedReading(path, error);
  }
};

// The process's component, the one the hooks use, started once before the first test and shut
// down after the last, as the program does around its own run.
class ComponentWithStandin : public testing::Environment {
 public:
  void SetUp() override {
    flashhost::Error error;
    ASSERT_TRUE(flashhost::FlashHostComponent::Process().Startup(
        std::make_unique<flashhost::win32::Win32ComponentPlatform>(
            std::make_unique<StandinAsRegisteredModule>()),
        &error))
        << error.message();
  }
  void TearDown() override { flashhost::FlashHostComponent::Process().Shutdown(); }
};

namespace {
testing::Environment* const componentWithStandin =
    testing::AddGlobalTestEnvironment(new ComponentWithStandin);
}  // namespace

}  // namespace test
