/*
 * Main looks for a registered child-mode flag in argv[1] and, on a match, hands the whole process
 * to that mode; otherwise it parses gtest's flags, runs each registered BeforeApplication
 * callback, makes the application object and runs the tests. Registrations come from constructors
 * of namespace-scope objects in the test files.
 */
#include "e2e_main.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <cstring>
#include <utility>
#include <vector>

#ifdef VORN_E2E_WIDGETS
#include <QApplication>
using Application = QApplication;
#else
#include <QCoreApplication>
using Application = QCoreApplication;
#endif

namespace test {
namespace {

struct Registrations {
  std::vector<std::pair<const char*, int (*)(int, char**)>> childModes;
  std::vector<void (*)()> beforeApplication;
};

// Filled while the test files' namespace-scope objects are made, before main runs.
Registrations& Registered() {
  // A function-local static exists on first use, so registrations from other files work whatever
  // their static initialisation order.
  static Registrations registrations;
  return registrations;
}

}  // namespace

ChildMode::ChildMode(const char* flag, int (*run)(int argc, char** argv)) {
  Registered().childModes.emplace_back(flag, run);
}

BeforeApplication::BeforeApplication(void (*prepare)()) {
  Registered().beforeApplication.push_back(prepare);
}

void StartAgain(QProcess& child, const QStringList& arguments) {
  // Only standard error is forwarded; standard output stays readable by the test.
  child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  child.start(QCoreApplication::applicationFilePath(), arguments);
}

bool RunAgainOffscreen(QProcess& child, const QStringList& arguments) {
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("QT_QPA_PLATFORM", "offscreen");
  child.setProcessEnvironment(env);
  StartAgain(child, arguments);
  // False when the child is still running after 20 s; it is not killed here.
  return child.waitForFinished(20000);
}

}  // namespace test

int main(int argc, char** argv) {
  for (const auto& [flag, run] : test::Registered().childModes) {
    // Only argv[1] is compared, and the first matching registration wins; argv reaches the mode
    // unchanged, flag included.
    if (argc >= 2 && std::strcmp(argv[1], flag) == 0) return run(argc, argv);
  }
  // gtest removes its own flags from argv before the application object sees it.
  testing::InitGoogleTest(&argc, argv);
  for (const auto prepare : test::Registered().beforeApplication) prepare();
  Application app(argc, argv);
  return RUN_ALL_TESTS();
}
