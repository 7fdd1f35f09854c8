#pragma once

// The running process, as far as the program asks the operating system about it.
namespace os {

/// Ends the process at once with `code`: no destructors, no exit hooks, no buffered output
/// written. Whatever must survive the process (the display mode, a grab) is given back first.
[[noreturn]] void ExitImmediately(int code);

/// Whether the process runs with the super-user's rights.
bool RunsAsSuperUser();

}  // namespace os
