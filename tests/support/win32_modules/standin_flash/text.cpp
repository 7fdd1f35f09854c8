/*
 * These members replace or hand out the BSTR that Text owns, and two helpers compare or narrow
 * wide text. Set and SetUtf8 free the old string first, so a failed allocation leaves the Text
 * empty.
 */
#include "text.h"

namespace standin {

void Text::Set(const wchar_t* value) {
  SysFreeString(m_value);
  m_value = value ? SysAllocString(value) : nullptr;
}

void Text::SetUtf8(const char* value, int length) {
  SysFreeString(m_value);
  m_value = nullptr;
  // The first conversion only measures. A length of 0 or less, or bytes that will not convert,
  // leave the Text empty.
  const int wide = length > 0 ? MultiByteToWideChar(CP_UTF8, 0, value, length, nullptr, 0) : 0;
  if (wide <= 0) return;
  m_value = SysAllocStringLen(nullptr, wide);
  if (m_value) MultiByteToWideChar(CP_UTF8, 0, value, length, m_value, wide);
}

HRESULT Text::CopyTo(BSTR* to) const {
  if (!to) return E_POINTER;
  *to = SysAllocStringLen(m_value, SysStringLen(m_value));
  return *to ? S_OK : E_OUTOFMEMORY;
}

bool SameText(const wchar_t* a, const wchar_t* b) {
  return lstrcmpW(a ? a : L"", b ? b : L"") == 0;
}

bool ToAnsi(const wchar_t* text, char* to, int size) {
  const int length =
      WideCharToMultiByte(CP_ACP, 0, text ? text : L"", -1, to, size, nullptr, nullptr);
  return length > 0;
}

}  // namespace standin
