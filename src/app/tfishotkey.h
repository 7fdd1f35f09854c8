#pragma once

#include <cstdint>
#include <functional>

namespace app {

/// A global hot key: while enabled and given a key, presses of that key combination anywhere
/// on the desktop call OnHotKey. The key is a 16-bit shortcut: the key code in bits 0 to 12,
/// Shift 0x2000, Ctrl 0x4000, Alt 0x8000. The main window makes one with no key, which
/// registers nothing.
class TfisHotKey {
 public:
  /// Registers a key with the desktop (the key code and Shift 1, Ctrl 2, Alt 4 modifier bits);
  /// true when it took.
  using Registrar = std::function<bool(int keyCode, int modifiers)>;
  using Unregistrar = std::function<void()>;

  TfisHotKey(Registrar registrar = {}, Unregistrar unregistrar = {});
  ~TfisHotKey();
  TfisHotKey(const TfisHotKey&) = delete;
  TfisHotKey& operator=(const TfisHotKey&) = delete;

  bool Enabled() const { return m_enabled; }
  void SetEnabled(bool enabled);
  std::uint16_t Key() const { return m_key; }
  void SetKey(std::uint16_t key);
  bool Registered() const { return m_registered; }

  /// The desktop reports a press of the hot key.
  void HotKeyPressed();

  std::function<void()> OnHotKey;

 private:
  void Register();
  void Unregister();

  Registrar m_registrar;
  Unregistrar m_unregistrar;
  bool m_enabled = true;
  std::uint16_t m_key = 0;
  bool m_registered = false;
};

}  // namespace app
