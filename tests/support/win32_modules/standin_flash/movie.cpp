/*
 * Parses the text movie in place. Take checks the magic first line and takes ownership of the
 * bytes. ReadLine walks them line by line, skipping blanks, comments and the magic, and NextLine,
 * Frames and FindCallback build on it, each scanning from the start. MovieLine holds
 * pointer-and-length slices into the movie's bytes, so a line is valid only while that movie is
 * kept. Variables is a fixed table of 64 entries, searched in order with names matched by
 * SameText.
 */
#include "movie.h"

#include "standin_facts.h"

namespace standin {
namespace {

// Compares two length-bounded slices byte by byte, so neither needs a nul terminator.
bool SameBytes(const char* a, int aLength, const char* b, int bLength) {
  if (aLength != bLength) return false;
  for (int i = 0; i < aLength; ++i) {
    if (a[i] != b[i]) return false;
  }
  return true;
}

int Length(const char* text) { return lstrlenA(text); }

// Where the value of the first name="..." of an invoke request starts; null without one.
const wchar_t* FindName(const wchar_t* request) {
  // Matches the first occurrence anywhere in the request; a null or empty request yields null.
  static constexpr wchar_t kName[] = L"name=\"";
  for (const wchar_t* at = request; at && *at; ++at) {
    int i = 0;
    while (kName[i] && at[i] == kName[i]) ++i;
    if (!kName[i]) return at + i;
  }
  return nullptr;
}

}  // namespace

bool MovieLine::Is(const char* name) const {
  return SameBytes(command, commandLength, name, Length(name));
}

// Splitting "go now" gives command "go" and argument "now". With no space the whole argument
// becomes the command, and the rest is empty and points at its end.
void MovieLine::SplitArgument(MovieLine* split) const {
  int space = 0;
  while (space < argumentLength && argument[space] != ' ') ++space;
  split->command = argument;
  split->commandLength = space;
  split->argument = argument + (space < argumentLength ? space + 1 : space);
  split->argumentLength = argumentLength - (space < argumentLength ? space + 1 : space);
}

// Only the first line, up to \n or \r, is compared with the magic, so extra text on that line
// fails. On failure the new bytes are freed and any movie already held stays as it was.
bool Movie::Take(char* bytes, int size) {
  const int magic = Length(VORN_STANDIN_MOVIE_MAGIC);
  int lineEnd = 0;
  while (lineEnd < size && bytes[lineEnd] != '\n' && bytes[lineEnd] != '\r') ++lineEnd;
  if (!bytes || !SameBytes(bytes, lineEnd, VORN_STANDIN_MOVIE_MAGIC, magic)) {
    delete[] bytes;
    return false;
  }
  delete[] m_bytes;
  m_bytes = bytes;
  m_size = size;
  return true;
}

// Lines end in \n or \r\n; empty lines and those starting with '#' are skipped, and so is the
// first line, the magic.
bool Movie::ReadLine(int* at, MovieLine* line) const {
  while (*at < m_size) {
    const int start = *at;
    int end = start;
    while (end < m_size && m_bytes[end] != '\n') ++end;
    *at = end + 1;
    int length = end - start;
    if (length > 0 && m_bytes[start + length - 1] == '\r') --length;
    // Skipping the line that starts at 0 drops only the magic, because Take required the magic to
    // be the first line.
    if (start == 0 || length == 0 || m_bytes[start] == '#') continue;
    const MovieLine whole{nullptr, 0, m_bytes + start, length};
    whole.SplitArgument(line);
    return true;
  }
  return false;
}

// On the first call (at 0) with a label, this scans to that label's line, and later calls continue
// from at. Reading stops at the next label line, so each part ends where the next begins. With a
// null label the part is the lines before the first label.
bool Movie::NextLine(const char* label, int* at, MovieLine* line) const {
  if (*at == 0 && label) {
    // Move to the line after the label's own.
    MovieLine candidate;
    bool found = false;
    while (!found && ReadLine(at, &candidate)) {
      found = candidate.Is("label") &&
              SameBytes(candidate.argument, candidate.argumentLength, label, Length(label));
    }
    if (!found) return false;
  }
  if (!ReadLine(at, line)) return false;
  return !line->Is("label");
}

long Movie::Frames() const {
  int at = 0;
  MovieLine line;
  while (ReadLine(&at, &line)) {
    if (!line.Is("frames")) continue;
    long frames = 0;
    // Digits are read up to the first non-digit: "frames 12x" gives 12 and "frames x" gives 0.
    for (int i = 0; i < line.argumentLength && line.argument[i] >= '0' && line.argument[i] <= '9';
         ++i) {
      frames = frames * 10 + (line.argument[i] - '0');
    }
    return frames;
  }
  return 1;
}

bool Movie::FindCallback(const wchar_t* request, const char** response, int* length) const {
  // The invoke name, as UTF-8.
  const wchar_t* name = FindName(request);
  if (!name) return false;
  int nameLength = 0;
  while (name[nameLength] && name[nameLength] != L'"') ++nameLength;
  // A name too long for this buffer fails the conversion and so matches no callback.
  char utf8[256];
  const int utf8Length =
      WideCharToMultiByte(CP_UTF8, 0, name, nameLength, utf8, sizeof utf8, nullptr, nullptr);
  if (utf8Length <= 0) return false;

  int at = 0;
  MovieLine line;
  while (ReadLine(&at, &line)) {
    if (!line.Is("callback")) continue;
    MovieLine callback;
    line.SplitArgument(&callback);
    if (SameBytes(callback.command, callback.commandLength, utf8, utf8Length)) {
      *response = callback.argument;
      *length = callback.argumentLength;
      return true;
    }
  }
  return false;
}

// An existing name is overwritten in place and a new one is appended: Set("a","1") then
// Set("a","2") leaves one entry reading "2".
bool Variables::Set(const wchar_t* name, const wchar_t* value) {
  for (int i = 0; i < m_count; ++i) {
    if (SameText(m_entries[i].name.value(), name)) {
      m_entries[i].value.Set(value);
      return true;
    }
  }
  if (m_count == kCapacity) return false;
  m_entries[m_count].name.Set(name);
  m_entries[m_count].value.Set(value);
  ++m_count;
  return true;
}

const Text* Variables::Find(const wchar_t* name) const {
  for (int i = 0; i < m_count; ++i) {
    if (SameText(m_entries[i].name.value(), name)) return &m_entries[i].value;
  }
  return nullptr;
}

}  // namespace standin
