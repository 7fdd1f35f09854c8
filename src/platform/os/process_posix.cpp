#include "platform/os/process.h"

#include <unistd.h>

namespace os {

void ExitImmediately(int code) { ::_exit(code); }

// The effective user is what the kernel checks rights against.
bool RunsAsSuperUser() { return ::geteuid() == 0; }

}  // namespace os
