#include "platform/display/mode_guard.h"

#include <sched.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>

#include "platform/display/display_modes.h"
#include "platform/display/x_error_trap.h"

// Restoring from a signal handler calls Xlib, which is not async-signal-safe. The handler
// keeps the risk small: it uses a connection of its own that was opened beforehand and that
// no other thread uses at that moment (the GUI thread holds it only briefly, and a signal in
// that window is acted on when the hold ends), plain values remembered beforehand, no error
// handler change and no resource query; what Xlib still does inside (its reply buffers, the
// display lock) could hang if the signal cut into the same thread's allocator, so an alarm
// ends the process should the restore not return. A self-pipe read by the event loop would be
// safe but never runs for a process being killed, which is when the mode matters most.
namespace display::xrandr {

namespace {

constexpr int kHandledSignals[] = {SIGTERM, SIGINT, SIGHUP, SIGQUIT, SIGABRT,
                                   SIGSEGV, SIGBUS, SIGFPE, SIGILL};
// Seconds a restore in a signal handler may take before the alarm ends the process.
constexpr unsigned kHandlerRestoreSeconds = 3;

// Who uses the guard connection: nobody, code on some thread, or a signal handler.
enum Owner : int { kFree = 0, kCode = 1, kHandler = 2 };
std::atomic<int> g_owner{kFree};
// A signal that came while code held the connection, to act on when the hold ends.
std::atomic<int> g_pendingSignal{0};
std::atomic<bool> g_armed{false};
std::atomic<std::uint64_t> g_planId{0};

Display* g_connection = nullptr;
RestorePlan g_plan;
struct sigaction g_previous[NSIG];
bool g_exitHookSet = false;

bool IsAsynchronous(int signal) {
  return signal == SIGTERM || signal == SIGINT || signal == SIGHUP || signal == SIGQUIT;
}

// Puts the plan back; the caller owns the connection.
void ApplyPlan(Time configTimestamp) {
  ApplySetting(g_connection, g_plan.root, configTimestamp, g_plan.earlier, g_plan.switchedScreen,
               g_plan.earlierScreen);
}

// Hands the signal to whatever handled it before ours: a fault of the code re-runs the faulting
// instruction on return and so meets it with its own details; a signal that was sent is sent
// again (and delivered once we return).
void ForwardSignal(int signal, const siginfo_t* info) {
  sigaction(signal, &g_previous[signal], nullptr);
  const bool sent = !info || info->si_code <= 0;
  if (sent || IsAsynchronous(signal)) raise(signal);
}

void OnSignal(int signal, siginfo_t* info, void*) {
  const int savedErrno = errno;
  for (;;) {
    int expected = kFree;
    if (g_owner.compare_exchange_strong(expected, kHandler)) {
      if (g_armed.exchange(false)) {
        const unsigned earlierAlarm = alarm(kHandlerRestoreSeconds);
        ApplyPlan(g_plan.configTimestamp);
        alarm(earlierAlarm);
      }
      g_owner.store(kFree);
      break;
    }
    if (expected == kCode) {
      if (IsAsynchronous(signal)) {
        g_pendingSignal.store(signal);
        errno = savedErrno;
        return;
      }
      // A fault while code holds the connection, maybe in Xlib itself: no restore.
      break;
    }
    sched_yield();  // another thread's handler is restoring; let it finish first
  }
  ForwardSignal(signal, info);
  errno = savedErrno;
}

void InstallHandlers() {
  for (int signal : kHandledSignals) {
    struct sigaction current {};
    sigaction(signal, nullptr, &current);
    const bool ours = (current.sa_flags & SA_SIGINFO) && current.sa_sigaction == &OnSignal;
    // An ignored signal ends nothing, so there is nothing to restore on it.
    if (ours || (!(current.sa_flags & SA_SIGINFO) && current.sa_handler == SIG_IGN)) continue;
    g_previous[signal] = current;
    struct sigaction mine {};
    mine.sa_sigaction = &OnSignal;
    // One restore at a time per thread: a second signal must not cut into the first's.
    sigemptyset(&mine.sa_mask);
    for (int other : kHandledSignals) sigaddset(&mine.sa_mask, other);
    mine.sa_flags = SA_SIGINFO | SA_RESTART;
    sigaction(signal, &mine, nullptr);
  }
}

}  // namespace

ConnectionHold::ConnectionHold() {
  for (;;) {
    int expected = kFree;
    if (g_owner.compare_exchange_weak(expected, kCode)) return;
    sched_yield();
  }
}

ConnectionHold::~ConnectionHold() {
  g_owner.store(kFree);
  if (const int signal = g_pendingSignal.exchange(0)) {
    RestoreDisplayModes();
    sigaction(signal, &g_previous[signal], nullptr);
    raise(signal);
  }
}

Display* GuardConnection(const char* name) {
  if (!g_connection) g_connection = XOpenDisplay(name);
  return g_connection;
}

std::uint64_t Remember(const RestorePlan& plan) {
  if (g_armed.load()) return 0;
  g_plan = plan;
  const std::uint64_t id = g_planId.fetch_add(1) + 1;
  g_armed.store(true);
  InstallHandlers();
  if (!g_exitHookSet) g_exitHookSet = std::atexit([] { RestoreDisplayModes(); }) == 0;
  return id;
}

void RestoreHeld(std::uint64_t id) {
  if (id != 0 && id != g_planId.load()) return;
  if (!g_connection || !g_armed.exchange(false)) return;
  XErrorTrap trap;
  // The configuration time may have moved since the switch (an output came or went).
  Time configTimestamp = g_plan.configTimestamp;
  if (XRRScreenResources* resources = XRRGetScreenResourcesCurrent(g_connection, g_plan.root)) {
    configTimestamp = resources->configTimestamp;
    XRRFreeScreenResources(resources);
  }
  ApplyPlan(configTimestamp);
  trap.Failed(g_connection);
}

}  // namespace display::xrandr

namespace display {

void RestoreDisplayModes() {
  if (!xrandr::g_armed.load()) return;
  xrandr::ConnectionHold hold;
  xrandr::RestoreHeld(0);
}

}  // namespace display
