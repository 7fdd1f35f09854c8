#pragma once

#include <QStringList>

class QProcess;

// The one main of the end-to-end test binaries (e2e_main.cpp): it makes the application object,
// a QApplication in binaries built with widgets (tests/e2e/CMakeLists.txt says which) and a
// QCoreApplication in the others, and runs the tests. A test file adds to it with the
// registrations below, made at namespace scope.
namespace test {

/// Runs `run` instead of the tests when the binary is started as "BINARY <flag> ...": a test
/// starts the binary again that way for a process of its own (a stand-in service, a child on
/// another platform, a child to kill). `run` makes its own application object; what it returns
/// is the exit code.
class ChildMode {
 public:
  ChildMode(const char* flag, int (*run)(int argc, char** argv));
};

/// Starts this binary again in `child` with `arguments` (a child mode's flag first), its errors
/// going to the test's own.
void StartAgain(QProcess& child, const QStringList& arguments);

/// Runs this binary again with `arguments` on Qt's offscreen platform, as StartAgain does, and
/// waits up to 20 s for it to end; whether it did.
bool RunAgainOffscreen(QProcess& child, const QStringList& arguments);

/// Runs `prepare` before the application object is made, for settings that must come first
/// (the engine's process settings).
class BeforeApplication {
 public:
  explicit BeforeApplication(void (*prepare)());
};

}  // namespace test
