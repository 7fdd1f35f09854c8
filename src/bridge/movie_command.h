#pragma once

#include <QString>
#include <QStringView>

// The movie's requests to the host, read into commands. Each request is a call of the movie's
// "command" function in one of two forms:
//   - the fast form of "data", a save: recognised by its head alone and cut out of the escaped
//     text without parsing, since a save may be large and must never be refused;
//   - the general form of every other command: its string argument is an escaped XML document,
//     read within limits, whose first node names the command.
namespace bridge {

/// How the fast form begins: a "command" call whose argument, still escaped, has root `data`.
inline constexpr QStringView kDataCommandHead =
    u"<invoke name=\"command\" returntype=\"xml\"><arguments><string>&lt;data";
/// How the fast form ends; it is cut whatever it is, the movie always ends it this way.
inline constexpr QStringView kDataCommandTail = u"</string></arguments></invoke>";

/// One command of the movie, as the host carries it out.
struct MovieCommand {
  enum class Kind {
    Data,          // save `text` as the file `fileName`
    Delete,        // delete the file `fileName`
    BeforeLoad,    // tell the movie the window's width, 10 ms later
    StopPlay,      // sound: nothing to do, the movie plays its own
    PlaySound,     // sound
    Music,         // sound
    Exit,          // the movie is done: close the window
    SetSurveyUrl,  // the address `param` opens at exit
    Speech,        // speak `param`
    FullScreen,    // full screen or back; with `param` "true" a refused return is shown
    Unknown,       // not a command of the host: does nothing
  };

  Kind kind = Kind::Unknown;
  QString fileName;  // Data, Delete: the file below the save folder, as the movie named it
  QString text;      // Data: the argument as it came, still escaped; the file's content
  QString param;     // the general form's "param" attribute; empty when it has none
  QString name;      // Unknown: the name the document's first node gave, for the log
};

/// Bounds on a general-form request. Real commands hold one element with an attribute or two,
/// in a request of a few hundred characters; a request beyond these is refused before it can
/// hold up the window.
struct CommandLimits {
  qsizetype requestChars;  // characters of the whole request
  int depth;               // elements inside each other, in the request or its document
  int attributes;          // attributes in the request, or in its document
};
inline constexpr CommandLimits kCommandLimits{qsizetype{1} << 20, 64, 256};

/// What reading a request gave: a command, or why there is none.
struct CommandRead {
  enum class Status {
    Ok,
    Malformed,  // not well-formed, a piece missing, or a text that does not decode
    TooLong,
    TooDeep,
    TooManyAttributes,
  };

  Status status = Status::Malformed;
  MovieCommand command;  // Kind::Unknown unless the status is Ok

  explicit operator bool() const { return status == Status::Ok; }
  /// Why there is no command, in words for the log; empty when there is one.
  QString description(const CommandLimits& limits = kCommandLimits) const;
  /// Whether the request was refused for one of the limits rather than for its form.
  bool beyondLimits() const;
};

/// Reads one request of the movie, its text exactly as the Flash object delivered it. Takes
/// time linear in the request's length.
CommandRead ReadMovieCommand(const QString& request, const CommandLimits& limits = kCommandLimits);

}  // namespace bridge
