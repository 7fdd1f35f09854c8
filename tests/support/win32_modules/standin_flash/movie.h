#pragma once

#include <windows.h>

#include "text.h"

// What stands for a Flash movie here: a UTF-8 text file of commands, one a line, whose first
// line is "standin-movie" (README.md has the commands). The control runs the lines before the
// first "label" line when the movie has loaded, and a label's lines when TCallLabel or
// TGotoLabel names it. No SWF is read.
namespace standin {

/// One command line: its first word and the rest after one space.
struct MovieLine {
  const char* command;
  int commandLength;
  const char* argument;
  int argumentLength;

  bool Is(const char* name) const;
  /// The argument split at its first space: the word and what follows it.
  void SplitArgument(MovieLine* split) const;
};

class Movie {
 public:
  Movie() = default;
  Movie(const Movie&) = delete;
  Movie& operator=(const Movie&) = delete;
  ~Movie() { delete[] m_bytes; }

  /// Takes `bytes` (from new[]) as the movie when they are one; frees them and keeps the old
  /// movie when they are not.
  bool Take(char* bytes, int size);
  bool loaded() const { return m_bytes != nullptr; }
  /// The "frames" line's count, 1 without one.
  long Frames() const;
  /// The lines of the part named by `label` (UTF-8), or before the first label when it is null,
  /// one after the other: `*at` starts at 0 and is moved on; false after the last.
  bool NextLine(const char* label, int* at, MovieLine* line) const;
  /// The response of the "callback NAME RESPONSE" line whose NAME is the invoke name of
  /// `request` (<invoke name="NAME" ...>); false without one.
  bool FindCallback(const wchar_t* request, const char** response, int* length) const;

 private:
  bool ReadLine(int* at, MovieLine* line) const;

  char* m_bytes = nullptr;
  int m_size = 0;
};

/// The movie's variables, by exact name; what the control and SetVariable set.
class Variables {
 public:
  /// False when the table is full and `name` is not in it.
  bool Set(const wchar_t* name, const wchar_t* value);
  const Text* Find(const wchar_t* name) const;

 private:
  struct Entry {
    Text name;
    Text value;
  };
  static constexpr int kCapacity = 64;
  Entry m_entries[kCapacity];
  int m_count = 0;
};

}  // namespace standin
