#pragma once

#include <QString>

#include "common/error.h"
#include "flashhost/error.h"

namespace flashhost {

/// The core's error as the rest of the program carries it; where the Qt side calls the core.
inline vorn::Error ToVornError(const Error& error) {
  return vorn::Error(QString::fromStdString(error.message()));
}

}  // namespace flashhost
