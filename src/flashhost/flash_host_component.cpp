#include "flashhost/flash_host_component.h"

#include "flashhost/wave_scaling.h"

namespace flashhost {

FlashHostComponent::~FlashHostComponent() { Shutdown(); }

FlashHostComponent& FlashHostComponent::Process() {
  static FlashHostComponent component;
  return component;
}

bool FlashHostComponent::Startup(std::unique_ptr<ComponentPlatform> platform, Error* error) {
  if (m_state != State::NotStarted) {
    if (m_state == State::Failed && error) *error = m_startupError;
    return m_state != State::Failed;
  }
  m_platform = std::move(platform);
  // The Flash module's entry point runs here, and its hooks find nothing else made yet.
  m_codeProvider = m_platform->CreateCodeProvider();
  Done(1);
  m_classNames = std::make_unique<TMapString2String>();
  Done(2);
  m_contentManager = std::make_unique<TContentManager>(
      [platform = m_platform.get()] { return platform->CurrentDirectory(); });
  Done(3);
  m_audioOn = true;
  Done(4);
  m_lock = std::make_unique<std::recursive_mutex>();
  Done(5);
  m_urlLibraryAsked = true;
  if (!m_platform->OpenUrlLibrary(&m_startupError) ||
      !m_platform->OpenUserInterfaceLibrary(&m_startupError)) {
    m_state = State::Failed;
    if (error) *error = m_startupError;
    return false;
  }
  Done(9);
  m_volume = kFullVolume;
  Done(10);
  m_sampleWidths = std::make_unique<TMapCardinal2Cardinal>();
  Done(11);
  m_state = State::Started;
  return true;
}

void FlashHostComponent::Shutdown() {
  if (m_state == State::NotStarted || m_state == State::ShutDown) return;
  m_state = State::ShutDown;
  // From here on the hooks the module's detach code calls find nothing and act as unhooked.
  Done(0);
  m_codeProvider.reset();
  m_classNames.reset();
  m_contentManager.reset();
  m_lock.reset();
  if (m_urlLibraryAsked) m_platform->CloseLibraries();
  m_sampleWidths.reset();
}

std::unique_lock<std::recursive_mutex> FlashHostComponent::LockWaveOutput() {
  if (!Made(5)) return {};
  return std::unique_lock<std::recursive_mutex>(*m_lock);
}

void FlashHostComponent::WaveOutputOpened(std::uint64_t device, std::uint32_t bitsPerSample) {
  if (Made(11)) m_sampleWidths->Add(device, bitsPerSample / 8);
}

void FlashHostComponent::PrepareWaveWrite(std::uint64_t device, std::span<std::uint8_t> buffer) {
  if (!Made(11)) return;
  std::uint32_t bytesPerSample = 0;
  // With the switch off every buffer is silenced, a device's the map does not know too.
  if (m_sampleWidths->Get(device, &bytesPerSample) || !m_audioOn)
    ScaleWaveBuffer(buffer, bytesPerSample, m_volume, m_audioOn);
}

std::string RenamedWindowClass(std::string_view requested, std::intptr_t moduleNumber) {
  return "FlashPlayerControl_" + std::string(requested) + "_" + std::to_string(moduleNumber);
}

}  // namespace flashhost
