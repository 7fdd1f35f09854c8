// Loading a movie and running its lines: a path is read with CreateFileA and ReadFile, a URL
// (anything with "://") through url_download.h. Events: ReadyStateChange(loading), Progress
// as bytes arrive, ReadyStateChange(complete) once a movie is had, then its first lines run.
#include <new>

#include "flash_object.h"
#include "standin_facts.h"
#include "url_download.h"

namespace standin {
namespace {

bool IsUrl(const wchar_t* text) {
  for (const wchar_t* at = text; at && *at; ++at) {
    if (at[0] == L':' && at[1] == L'/' && at[2] == L'/') return true;
  }
  return false;
}

// The bytes of an 8-bit path, in one new[] block; false when the file cannot be read whole.
bool ReadPath(FlashObject* owner, const wchar_t* path, char** bytes, int* size) {
  char ansiPath[MAX_PATH];
  if (!ToAnsi(path, ansiPath, sizeof ansiPath)) return false;
  const HANDLE file = CreateFileA(ansiPath, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  const DWORD total = GetFileSize(file, nullptr);
  char* buffer = total < 0x1000000 ? new (std::nothrow) char[total + 1] : nullptr;
  DWORD done = 0;
  while (buffer && done < total) {
    constexpr DWORD kChunk = 512;
    DWORD read = 0;
    const DWORD wanted = total - done < kChunk ? total - done : kChunk;
    if (!ReadFile(file, buffer + done, wanted, &read, nullptr) || read == 0) break;
    done += read;
    owner->MovieProgress(static_cast<long>(done * 100ull / total));
  }
  CloseHandle(file);
  if (!buffer || done < total) {
    delete[] buffer;
    return false;
  }
  *bytes = buffer;
  *size = static_cast<int>(total);
  return true;
}

// A function made at run time, "mov eax, 42; ret" on both machines, in memory written as data.
constexpr unsigned char kGeneratedFunction[] = {0xB8, VORN_STANDIN_GENERATED_CODE_RESULT, 0, 0, 0,
                                                0xC3};
constexpr DWORD kExecutable =
    PAGE_EXECUTE | PAGE_EXECUTE_READ | PAGE_EXECUTE_READWRITE | PAGE_EXECUTE_WRITECOPY;

}  // namespace

HRESULT FlashObject::Load(BSTR url) {
  MovieLoadStarted();
  if (IsUrl(url)) return DownloadUrl(this, url);
  char* bytes = nullptr;
  int size = 0;
  if (ReadPath(this, url, &bytes, &size)) {
    MovieLoaded(bytes, size);
    return S_OK;
  }
  // A path no file answers is bound as a file URL, as a Flash control reads movies through
  // urlmon: a movie its host serves from memory has a path of no file.
  wchar_t fileUrl[MAX_PATH + 16] = L"file:///";
  int at = 8;
  for (const wchar_t* c = url; *c; ++c) {
    if (at + 1 >= static_cast<int>(sizeof fileUrl / sizeof fileUrl[0])) return S_OK;
    fileUrl[at++] = *c == L'\\' ? L'/' : *c;
  }
  fileUrl[at] = 0;
  DownloadUrl(this, fileUrl);
  return S_OK;
}

void FlashObject::MovieLoadStarted() {
  m_readyState = flashhost::win32::kReadyStateLoading;
  m_percentLoaded = 0;
  m_events.ReadyStateChange(m_readyState);
}

void FlashObject::MovieProgress(long percent) {
  if (percent == m_percentLoaded) return;
  m_percentLoaded = percent;
  m_events.Progress(percent);
}

void FlashObject::MovieLoaded(char* bytes, int size) {
  if (!m_movie.Take(bytes, size)) return;
  MovieProgress(100);
  m_frame = 0;
  m_readyState = flashhost::win32::kReadyStateComplete;
  m_events.ReadyStateChange(m_readyState);
  RunGeneratedCode();
  RunMovieLines(nullptr);
}

void FlashObject::RunMovieLines(const wchar_t* label) {
  char utf8Label[256];
  if (label && WideCharToMultiByte(CP_UTF8, 0, label, -1, utf8Label, sizeof utf8Label, nullptr,
                                   nullptr) <= 0) {
    return;
  }
  // Held: a sink may release the object from an event.
  AddRef();
  int at = 0;
  MovieLine line;
  while (m_movie.NextLine(label ? utf8Label : nullptr, &at, &line)) {
    Text argument;
    argument.SetUtf8(line.argument, line.argumentLength);
    if (line.Is("flashcall")) {
      m_events.FlashCall(argument.value());
    } else if (line.Is("fscommand") || line.Is("variable")) {
      MovieLine split;
      line.SplitArgument(&split);
      Text first, rest;
      first.SetUtf8(split.command, split.commandLength);
      rest.SetUtf8(split.argument, split.argumentLength);
      if (line.Is("fscommand")) {
        m_events.FSCommand(first.value(), rest.value());
      } else {
        m_variables.Set(first.value(), rest.value());
      }
    }
  }
  Release();
}

// Flushed, then called only when the memory has become executable: a loader's flush may make
// it so, the system's own does not, and calling data would end the process.
void FlashObject::RunGeneratedCode() {
  void* code =
      VirtualAlloc(nullptr, sizeof kGeneratedFunction, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
  if (!code) return;
  auto* bytes = static_cast<unsigned char*>(code);
  for (unsigned i = 0; i < sizeof kGeneratedFunction; ++i) bytes[i] = kGeneratedFunction[i];
  FlushInstructionCache(GetCurrentProcess(), code, sizeof kGeneratedFunction);
  MEMORY_BASIC_INFORMATION memory{};
  const bool executable = VirtualQuery(code, &memory, sizeof memory) == sizeof memory &&
                          (memory.Protect & kExecutable) != 0;
  wchar_t name[] = L"" VORN_STANDIN_GENERATED_CODE_VARIABLE;
  if (executable) {
    const int result = reinterpret_cast<int (*)()>(code)();
    wchar_t digits[12];
    wsprintfW(digits, L"%d", result);
    m_variables.Set(name, digits);
  } else {
    m_variables.Set(name, L"not executable");
  }
  VirtualFree(code, 0, MEM_RELEASE);
}

}  // namespace standin
