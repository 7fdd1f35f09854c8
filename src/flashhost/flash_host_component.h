#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <string_view>

#include "flashhost/error.h"
#include "flashhost/hook_maps.h"
#include "flashhost/tcontentmanager.h"
#include "flashhost/tflashocxcodeprovider.h"

namespace flashhost {

/// What component start-up asks of the platform, and shutdown gives back.
class ComponentPlatform {
 public:
  virtual ~ComponentPlatform() = default;

  /// The provider over the Flash module the system has installed: an empty one (never nullptr)
  /// when there is none or it cannot be loaded, which is no error here.
  virtual std::unique_ptr<TFlashOCXCodeProvider> CreateCodeProvider() = 0;
  /// The process's current directory: the base of a control that has none.
  virtual std::string CurrentDirectory() = 0;
  /// Obtains what the URL moniker binds through. False, with the message for the user, when
  /// something is missing; what was obtained stays until CloseLibraries.
  virtual bool OpenUrlLibrary(Error* error) = 0;
  /// Obtains the user-interface library the hooks call. False, with the message, when it is
  /// missing.
  virtual bool OpenUserInterfaceLibrary(Error* error) = 0;
  /// Gives back what the two above obtained, the URL library's first; nothing never obtained.
  virtual void CloseLibraries() = 0;
};

/// The Flash hosting component's process-wide objects: the code provider with the Flash
/// module, the content manager, and the state of the module's import hooks. Start-up makes
/// them once, before the program's own start-up, and shutdown frees them once, after it; every
/// player control and every hook reaches them here, through Process().
///
/// The module's entry point runs while start-up creates the provider, before the rest exists,
/// and may call its hooks then: each object reads as absent (nullptr) until start-up has made
/// it, and again from shutdown on, and a hook that finds its objects absent behaves as the
/// function it replaces.
class FlashHostComponent {
 public:
  FlashHostComponent() = default;
  FlashHostComponent(const FlashHostComponent&) = delete;
  FlashHostComponent& operator=(const FlashHostComponent&) = delete;
  /// Shuts down when that has not been done.
  ~FlashHostComponent();

  /// The process's component, the one the hooks use.
  static FlashHostComponent& Process();

  /// Makes the objects in this order: the code provider, the class-name map, the content
  /// manager, the audio switch (on), the lock, the URL library, the user-interface library,
  /// the volume (100), the sample-width map. A missing library ends start-up with its message
  /// and leaves the later objects unmade. Runs once: a second call makes nothing and answers
  /// as the first did.
  bool Startup(std::unique_ptr<ComponentPlatform> platform, Error* error = nullptr);
  /// Frees, in this order and each only when it exists: the code provider (which unloads the
  /// Flash module), the class-name map, the content manager, the lock, the libraries, the
  /// sample-width map. Runs once, and only after start-up.
  void Shutdown();

  bool IsStarted() const { return m_state == State::Started; }

  TFlashOCXCodeProvider* CodeProvider() const { return Made(1) ? m_codeProvider.get() : nullptr; }
  TMapString2String* ClassNames() const { return Made(2) ? m_classNames.get() : nullptr; }
  TContentManager* ContentManager() const { return Made(3) ? m_contentManager.get() : nullptr; }
  /// The audio switch and the volume; nothing changes them after start-up.
  bool AudioOn() const { return m_audioOn; }
  int Volume() const { return m_volume; }

  /// A number that differs between the modules holding a copy of the component, which share
  /// the process: the address of this component's provider.
  std::intptr_t ModuleNumber() const { return reinterpret_cast<std::intptr_t>(&m_codeProvider); }

  /// The component lock, held by each wave hook for its whole call, the system's included; an
  /// empty lock before start-up has made it. The thread that holds it may take it again: the
  /// system may call the module's wave callback, which may write again, inside waveOutWrite.
  std::unique_lock<std::recursive_mutex> LockWaveOutput();
  /// With the lock held: a device the system opened for the module, with the bits per sample
  /// of its format. Nothing is kept before start-up has made the sample-width map.
  void WaveOutputOpened(std::uint64_t device, std::uint32_t bitsPerSample);
  /// With the lock held: the module's buffer for `device`, scaled to the volume or silenced
  /// (ScaleWaveBuffer). With the switch on, a device the map does not know is left unchanged;
  /// so is any buffer before start-up has made the map.
  void PrepareWaveWrite(std::uint64_t device, std::span<std::uint8_t> buffer);

 private:
  enum class State { NotStarted, Started, Failed, ShutDown };

  // Whether start-up has made what its step `step` makes, and shutdown has not begun.
  bool Made(int step) const { return m_stepsDone.load(std::memory_order_acquire) >= step; }
  void Done(int step) { m_stepsDone.store(step, std::memory_order_release); }

  State m_state = State::NotStarted;
  Error m_startupError;
  std::atomic<int> m_stepsDone = 0;
  std::unique_ptr<ComponentPlatform> m_platform;
  bool m_urlLibraryAsked = false;
  std::unique_ptr<TFlashOCXCodeProvider> m_codeProvider;
  std::unique_ptr<TMapString2String> m_classNames;
  std::unique_ptr<TContentManager> m_contentManager;
  bool m_audioOn = false;
  std::unique_ptr<std::recursive_mutex> m_lock;
  int m_volume = 0;
  std::unique_ptr<TMapCardinal2Cardinal> m_sampleWidths;
};

/// The name a window class of the Flash module is registered under, so that two modules holding
/// the component, or a module loaded again, never share one: "FlashPlayerControl_<requested
/// name>_<module number>".
std::string RenamedWindowClass(std::string_view requested, std::intptr_t moduleNumber);

}  // namespace flashhost
