#pragma once

#include <QString>
#include <functional>
#include <memory>

namespace media {

/// One voice of the platform's speech engine reading one text. Destroying the session silences
/// it if it is still speaking.
class VoiceSession {
 public:
  virtual ~VoiceSession() = default;
  /// Starts reading `text`. `ended` is called once, from the event loop of the session's
  /// thread, when the text has been spoken or the engine failed; the session may be destroyed
  /// inside it.
  virtual void Start(const QString& text, std::function<void()> ended) = 0;
};

/// Makes a fresh session for each text; returns nullptr when no engine can speak.
using VoiceSessionFactory = std::function<std::unique_ptr<VoiceSession>()>;

}  // namespace media
