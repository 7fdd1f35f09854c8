#pragma once

#include <QString>

namespace os {

/// The home folder the system has on record for the user running us, whatever the environment
/// says; empty when the record has none or cannot be read.
QString RecordedHomeFolder();

}  // namespace os
