#pragma once

#include <QStringList>

#include "media/speech.h"

namespace test {

/// Speaks nothing; records what it was asked to speak.
class FakeSpeech final : public media::Speech {
 public:
  void Speak(const QString& text) override { spoken << text; }

  QStringList spoken;
};

}  // namespace test
