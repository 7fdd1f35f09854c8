#pragma once

#include <windows.h>

// Text as the control keeps it: BSTRs it owns, and the 8-bit text of movies and paths.
namespace standin {

/// An owned BSTR; empty is a null BSTR, which COM reads as "".
class Text {
 public:
  Text() = default;
  Text(const Text&) = delete;
  Text& operator=(const Text&) = delete;
  ~Text() { SysFreeString(m_value); }

  BSTR value() const { return m_value; }
  bool empty() const { return SysStringLen(m_value) == 0; }
  /// Keeps a copy of `value`.
  void Set(const wchar_t* value);
  /// Keeps a copy of `length` bytes of UTF-8.
  void SetUtf8(const char* value, int length);
  /// A copy for the caller, who frees it; E_POINTER without a place for it.
  HRESULT CopyTo(BSTR* to) const;

 private:
  BSTR m_value = nullptr;
};

/// Whether `a` and `b` are the same text; null counts as "".
bool SameText(const wchar_t* a, const wchar_t* b);
/// The 8-bit (system code page) form of `text` in `to`, of `size` bytes with its terminator;
/// false when it does not fit.
bool ToAnsi(const wchar_t* text, char* to, int size);

}  // namespace standin
