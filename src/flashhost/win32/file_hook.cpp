/*
 * Bridges the Flash module's CreateFileA to the content manager. The hook converts the ANSI file
 * name to UTF-8 and hands the manager a Win32FileOpen holding every original argument, so the
 * manager can open either a rewritten UTF-8 path or the name exactly as passed. CurrentDirectory
 * gives the UTF-8 directory through a pair of calls, one for the size and one to fill it.
 */
#include "flashhost/win32/file_hook.h"

#include "flashhost/win32/win32_text.h"

namespace flashhost::win32 {

namespace {

// A file name of the ANSI code page, which the module's 8-bit calls speak, as UTF-8.
std::string AnsiToUtf8(LPCSTR text) {
  if (!text || !*text) return {};
  const int length = MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0);
  // The length counts the terminator, so 1 means empty and 0 means the conversion failed; for
  // example "a.swf" gives 6, which the resize below cuts to 5.
  if (length <= 1) return {};
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  MultiByteToWideChar(CP_ACP, 0, text, -1, wide.data(), length);
  wide.resize(static_cast<std::size_t>(length) - 1);
  return WideToUtf8(wide);
}

class Win32FileOpen final : public SystemFileOpen {
 public:
  Win32FileOpen(LPCSTR fileName, DWORD access, DWORD shareMode, LPSECURITY_ATTRIBUTES security,
                DWORD creation, DWORD flags, HANDLE templateFile)
      : m_fileName(fileName),
        m_access(access),
        m_shareMode(shareMode),
        m_security(security),
        m_creation(creation),
        m_flags(flags),
        m_template(templateFile) {}

  FileHandle Open(const std::string& path) override {
    return reinterpret_cast<FileHandle>(CreateFileW(Utf8ToWide(path).c_str(), m_access, m_shareMode,
                                                    m_security, m_creation, m_flags, m_template));
  }
  FileHandle OpenAsPassed() override {
    return reinterpret_cast<FileHandle>(CreateFileA(m_fileName, m_access, m_shareMode, m_security,
                                                    m_creation, m_flags, m_template));
  }

 private:
  // Borrowed from the caller; valid only while the hook call that built this object runs.
  LPCSTR m_fileName;
  DWORD m_access;
  DWORD m_shareMode;
  LPSECURITY_ATTRIBUTES m_security;
  DWORD m_creation;
  DWORD m_flags;
  HANDLE m_template;
};

}  // namespace

HANDLE CreateFileHook(TContentManager& manager, LPCSTR fileName, DWORD access, DWORD shareMode,
                      LPSECURITY_ATTRIBUTES security, DWORD creation, DWORD flags,
                      HANDLE templateFile) {
  Win32FileOpen open(fileName, access, shareMode, security, creation, flags, templateFile);
  return reinterpret_cast<HANDLE>(manager.CreateFileHook(AnsiToUtf8(fileName), open));
}

std::string CurrentDirectory() {
  const DWORD length = GetCurrentDirectoryW(0, nullptr);
  if (length == 0) return {};
  std::wstring directory(length, L'\0');
  const DWORD written = GetCurrentDirectoryW(length, directory.data());
  // The first call counts the terminator and the second does not: for "C:\x" length is 5 and
  // written is 4. A written count at or above length means the call failed or the directory grew
  // in between, and gives an empty string.
  directory.resize(written < length ? written : 0);
  return WideToUtf8(directory);
}

}  // namespace flashhost::win32
