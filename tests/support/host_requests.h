#pragma once

#include <QString>

#include "files.h"

// What tests compare against: the host's requests as it builds them.
namespace test {

/// A call from the host into the movie, as the host builds it: one string argument, unescaped.
inline QString Request(const QString& name, const QString& argument) {
  return "<invoke name=\"" + name + "\"><arguments><string>" + argument +
         "</string></arguments></invoke>";
}

}  // namespace test
