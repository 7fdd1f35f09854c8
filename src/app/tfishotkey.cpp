/*
 * Tries to keep a global hot key registered while it is enabled and has a key, through the given
 * registrar and unregistrar, and records whether registration took.
 */
#include "app/tfishotkey.h"

namespace app {

TfisHotKey::TfisHotKey(Registrar registrar, Unregistrar unregistrar)
    : m_registrar(std::move(registrar)), m_unregistrar(std::move(unregistrar)) {
  Register();
}

TfisHotKey::~TfisHotKey() { Unregister(); }

void TfisHotKey::SetEnabled(bool enabled) {
  m_enabled = enabled;
  if (enabled)
    Register();
  else
    Unregister();
}

void TfisHotKey::SetKey(std::uint16_t key) {
  if (key == m_key) return;
  m_key = key;
  // Registers again under the new key, but only while enabled.
  Unregister();
  if (m_enabled) Register();
}

void TfisHotKey::HotKeyPressed() {
  if (OnHotKey) OnHotKey();
}

void TfisHotKey::Register() {
  if (m_registered || !m_enabled) return;
  // An empty key registers nothing.
  const int keyCode = m_key & 0xFF;
  if (keyCode == 0 || !m_registrar) return;
  int modifiers = 0;
  if (m_key & 0x2000) modifiers |= 4;  // Shift
  if (m_key & 0x4000) modifiers |= 2;  // Ctrl
  if (m_key & 0x8000) modifiers |= 1;  // Alt
  m_registered = m_registrar(keyCode, modifiers);
}

void TfisHotKey::Unregister() {
  if (!m_registered) return;
  if (m_unregistrar) m_unregistrar();
  m_registered = false;
}

}  // namespace app
