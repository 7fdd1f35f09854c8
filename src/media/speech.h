#pragma once

#include <QString>

namespace media {

/// What the main window needs for the movie's "speech" command. The other media commands
/// ("music", "playSound", "stopPlay") have no effect at all and need nothing from here.
class Speech {
 public:
  virtual ~Speech() = default;
  /// Has `text` read aloud after every text handed in before it, never over one; returns at
  /// once. An empty text, or a machine without a speech engine, gives silence and no error.
  virtual void Speak(const QString& text) = 0;
};

}  // namespace media
