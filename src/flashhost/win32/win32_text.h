#pragma once

#include <windows.h>

#include <string>

// Text between the core, which speaks UTF-8, and the system's wide-character calls.
namespace flashhost::win32 {

std::wstring Utf8ToWide(const std::string& text);
std::string WideToUtf8(const std::wstring& text);

/// "error 2 (The system cannot find the file specified.)": a system error code for a message.
std::string SystemErrorText(DWORD code);

}  // namespace flashhost::win32
