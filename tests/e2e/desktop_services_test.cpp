// The desktop services on a real X server with openbox (run under with-display.sh): the screen
// saver held off, the Menu key taken from every window, simulated input, and the stacking of
// windows. The test brings its own session bus, on which it can start a stand-in for the
// desktop's screen-saver service; without that service the X server's own saver is the one
// held off.
#include <gtest/gtest.h>

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QKeyEvent>
#include <QProcess>
#include <QWidget>
#include <QWindow>
#include <cstdio>
#include <vector>

#include "e2e_main.h"
#include "platform/desktop/menu_key_grab.h"
#include "platform/desktop/screen_saver_inhibitor.h"
#include "platform/desktop/user_activity.h"
#include "platform/desktop/window_stacking.h"
#include "private_session_bus.h"
#include "qstring_printer.h"
#include "wait.h"

// X headers last, and their macros that clash with Qt's names kept under other names.
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/scrnsaver.h>
#include <X11/keysym.h>
#include <xcb/xcb.h>
constexpr int kXKeyPress = KeyPress;
constexpr int kXMapNotify = MapNotify;
#undef KeyPress
#undef KeyRelease
#undef FocusIn
#undef FocusOut
#undef None
#undef Bool
#undef Status

namespace {

// A client of its own on the test's display, as another program of the desktop would be.
class OtherClient {
 public:
  OtherClient() : m_display(XOpenDisplay(nullptr)) {}
  ~OtherClient() {
    if (m_display) XCloseDisplay(m_display);
  }
  OtherClient(const OtherClient&) = delete;
  OtherClient& operator=(const OtherClient&) = delete;

  bool connected() const { return m_display != nullptr; }
  Window root() const { return DefaultRootWindow(m_display); }
  KeyCode menu() const { return XKeysymToKeycode(m_display, XK_Menu); }

  /// Opens a window of this client and gives it the keyboard focus.
  bool FocusedWindow() {
    m_window = XCreateSimpleWindow(m_display, root(), 50, 50, 200, 200, 0, 0, 0);
    XSelectInput(m_display, m_window, KeyPressMask | StructureNotifyMask);
    XMapWindow(m_display, m_window);
    XEvent event;
    if (!test::WaitUntil(
            [&] { return XCheckTypedWindowEvent(m_display, m_window, kXMapNotify, &event); },
            5000)) {
      return false;
    }
    return test::WaitUntil(
        [&] {
          XSetInputFocus(m_display, m_window, RevertToParent, CurrentTime);
          Window focus = 0;
          int revert = 0;
          XGetInputFocus(m_display, &focus, &revert);
          return focus == m_window;
        },
        5000);
  }

  /// Taps the key with XTest, holding it down for `holdMs`.
  void Tap(KeyCode key, int holdMs = 0) {
    XTestFakeKeyEvent(m_display, key, 1, CurrentTime);
    XSync(m_display, 0);
    if (holdMs > 0) test::Wait(holdMs);
    XTestFakeKeyEvent(m_display, key, 0, CurrentTime);
    XSync(m_display, 0);
  }

  /// Sets the locked modifiers (Lock, Mod2 for Num Lock) to `mask` without pressing keys.
  void SetLocks(unsigned mask) {
    XkbLockModifiers(m_display, XkbUseCoreKbd, LockMask | Mod2Mask, mask);
    XSync(m_display, 0);
  }

  /// The presses of `key` that reached this client's window since the last call. Events the
  /// server sent before it answered a sync are all in the queue by then.
  int PressesReceived(KeyCode key) {
    XSync(m_display, 0);
    int presses = 0;
    XEvent event;
    while (XCheckTypedWindowEvent(m_display, m_window, kXKeyPress, &event)) {
      if (event.xkey.keycode == key) ++presses;
    }
    return presses;
  }

  /// Grabs `key` with `modifiers` on the root window; returns whether the server agreed.
  bool GrabKey(KeyCode key, unsigned modifiers) {
    s_errors = 0;
    const XErrorHandler previous = XSetErrorHandler(&OtherClient::CountError);
    XGrabKey(m_display, key, modifiers, root(), 0, GrabModeAsync, GrabModeAsync);
    XSync(m_display, 0);
    XSetErrorHandler(previous);
    return s_errors == 0;
  }

  /// The 32-bit items of `window`'s property `name`.
  std::vector<unsigned long> Property(Window window, const char* name) {
    Atom type = 0;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    std::vector<unsigned long> items;
    if (XGetWindowProperty(m_display, window, XInternAtom(m_display, name, 0), 0, 4096, 0,
                           AnyPropertyType, &type, &format, &count, &after, &data) == Success &&
        data && format == 32) {
      const auto* values = reinterpret_cast<const unsigned long*>(data);
      items.assign(values, values + count);
    }
    if (data) XFree(data);
    return items;
  }

  bool HasState(Window window, const char* state) {
    const Atom atom = XInternAtom(m_display, state, 0);
    for (unsigned long item : Property(window, "_NET_WM_STATE")) {
      if (item == atom) return true;
    }
    return false;
  }

  /// Where `window` is in the window manager's stacking order, bottom first; -1 when absent.
  int StackingIndex(Window window) {
    const std::vector<unsigned long> order = Property(root(), "_NET_CLIENT_LIST_STACKING");
    for (size_t i = 0; i < order.size(); ++i) {
      if (order[i] == window) return static_cast<int>(i);
    }
    return -1;
  }

  /// The server's screen-saver state and the time since the last input.
  XScreenSaverInfo Saver() {
    XScreenSaverInfo info{};
    XScreenSaverQueryInfo(m_display, root(), &info);
    return info;
  }

  Display* display() const { return m_display; }

 private:
  static int CountError(Display*, XErrorEvent*) {
    ++s_errors;
    return 0;
  }
  static inline int s_errors = 0;
  Display* m_display;
  Window m_window = 0;
};

// What reaches Qt: key events and activation changes of any widget.
class QtObserver : public QObject {
 public:
  QtObserver() { qApp->installEventFilter(this); }
  ~QtObserver() override { qApp->removeEventFilter(this); }

  int menuKeys = 0;
  int otherKeys = 0;
  int deactivations = 0;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::KeyPress) {
      ++(static_cast<QKeyEvent*>(event)->key() == Qt::Key_Menu ? menuKeys : otherKeys);
    } else if (event->type() == QEvent::WindowDeactivate) {
      ++deactivations;
    }
    return false;
  }
};

// The raw presses of `keycode` that reach this process (on the root window, while grabbed).
// Native filters run newest first, so one installed after the grab's own sees the events before
// it drops them.
class RootKeyObserver : public QAbstractNativeEventFilter {
 public:
  explicit RootKeyObserver(KeyCode keycode) : m_keycode(keycode) {
    qApp->installNativeEventFilter(this);
  }
  int presses = 0;

  bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
    if (type != "xcb_generic_event_t") return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    if ((event->response_type & 0x7f) != XCB_KEY_PRESS) return false;
    const auto* key = reinterpret_cast<const xcb_key_press_event_t*>(event);
    if (key->detail == m_keycode) ++presses;
    return false;
  }

 private:
  KeyCode m_keycode;
};

Window IdOf(const QWidget& widget) { return static_cast<Window>(widget.internalWinId()); }

bool ShownAndFocused(QWidget& widget) {
  widget.show();
  widget.activateWindow();
  return test::WaitUntil([&] { return QGuiApplication::focusWindow() == widget.windowHandle(); },
                         10000);
}

// --- screen saver ---

class ScreenSaverTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_client.connected());
    XGetScreenSaver(m_client.display(), &m_timeout, &m_interval, &m_blanking, &m_exposures);
    // A one-second saver, starting from now.
    XSetScreenSaver(m_client.display(), 1, 0, m_blanking, m_exposures);
    XForceScreenSaver(m_client.display(), ScreenSaverReset);
    XSync(m_client.display(), 0);
  }
  void TearDown() override {
    XSetScreenSaver(m_client.display(), m_timeout, m_interval, m_blanking, m_exposures);
    XForceScreenSaver(m_client.display(), ScreenSaverReset);
    XSync(m_client.display(), 0);
  }
  bool SaverOn() { return m_client.Saver().state == ScreenSaverOn; }

  OtherClient m_client;
  int m_timeout = 0;
  int m_interval = 0;
  int m_blanking = 0;
  int m_exposures = 0;
};

TEST_F(ScreenSaverTest, ServerSaverStaysOffWhileInhibitedAndComesBackAfterRelease) {
  desktop::ScreenSaverInhibitor inhibitor;
  ASSERT_TRUE(inhibitor.Inhibit("Playing"));
  EXPECT_TRUE(inhibitor.Active());
  EXPECT_TRUE(inhibitor.Inhibit("Again"));  // already held: nothing more to do

  // Well past the one-second timeout with no input at all.
  EXPECT_FALSE(test::WaitUntil([&] { return SaverOn(); }, 2500));
  EXPECT_GE(m_client.Saver().idle, 2000u);

  inhibitor.Release();
  EXPECT_FALSE(inhibitor.Active());
  EXPECT_TRUE(test::WaitUntil([&] { return SaverOn(); }, 5000));
}

TEST_F(ScreenSaverTest, SimulatedActivityCountsAsInput) {
  ASSERT_TRUE(test::WaitUntil([&] { return m_client.Saver().idle >= 1500; }, 5000));
  desktop::SimulateUserActivity();
  EXPECT_TRUE(test::WaitUntil([&] { return m_client.Saver().idle < 500; }, 2000))
      << m_client.Saver().idle;
  EXPECT_TRUE(test::WaitUntil([&] { return !SaverOn(); }, 2000));
}

// A stand-in for the desktop's org.freedesktop.ScreenSaver service: this binary again, which
// answers Inhibit with cookies 41, 42, ... and prints each call as a line.
class FakeScreenSaverService {
 public:
  FakeScreenSaverService() {
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process.start(QCoreApplication::applicationFilePath(), {"--fake-screen-saver"});
  }
  ~FakeScreenSaverService() {
    m_process.kill();
    m_process.waitForFinished(5000);
  }
  /// The next line the service printed, or "(none)" after a few seconds.
  QString NextLine() {
    if (!test::WaitUntil([&] { return m_process.canReadLine(); }, 5000)) return "(none)";
    return QString::fromUtf8(m_process.readLine()).trimmed();
  }

 private:
  QProcess m_process;
};

class ScreenSaverService : public QDBusVirtualObject {
 public:
  QString introspect(const QString&) const override { return {}; }
  bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
    QDBusMessage reply = message.createReply();
    if (message.member() == "Inhibit" && message.arguments().size() == 2) {
      const unsigned cookie = m_next++;
      std::printf("Inhibit %s %u\n", qPrintable(message.arguments().at(1).toString()), cookie);
      reply << cookie;
    } else if (message.member() == "UnInhibit" && message.arguments().size() == 1) {
      std::printf("UnInhibit %u\n", message.arguments().at(0).toUInt());
    } else {
      return false;
    }
    std::fflush(stdout);
    return connection.send(reply);
  }

 private:
  unsigned m_next = 41;
};

int RunFakeScreenSaver(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QDBusConnection bus = QDBusConnection::sessionBus();
  ScreenSaverService service;
  if (!bus.registerVirtualObject("/org/freedesktop/ScreenSaver", &service) ||
      !bus.registerService("org.freedesktop.ScreenSaver")) {
    return 1;
  }
  std::printf("ready\n");
  std::fflush(stdout);
  return app.exec();
}

TEST(ScreenSaverBusTest, DesktopServiceHoldsTheCookieUntilReleaseOrDestruction) {
  FakeScreenSaverService service;
  ASSERT_EQ(service.NextLine(), "ready");
  {
    desktop::ScreenSaverInhibitor inhibitor;
    ASSERT_TRUE(inhibitor.Inhibit("Playing"));
    EXPECT_EQ(service.NextLine(), "Inhibit Playing 41");
    inhibitor.Release();
    EXPECT_EQ(service.NextLine(), "UnInhibit 41");
    inhibitor.Release();  // nothing left to give back
  }
  {
    desktop::ScreenSaverInhibitor inhibitor;
    ASSERT_TRUE(inhibitor.Inhibit("Full screen"));
    EXPECT_EQ(service.NextLine(), "Inhibit Full screen 42");
  }
  EXPECT_EQ(service.NextLine(), "UnInhibit 42");
}

// --- Menu key ---

class MenuKeyTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_client.connected());
    m_menu = m_client.menu();
    ASSERT_NE(m_menu, 0);
  }
  void TearDown() override { m_client.SetLocks(0); }

  OtherClient m_client;
  KeyCode m_menu = 0;
};

TEST_F(MenuKeyTest, GrabTakesTheKeyFromTheFocusedWindowWithAnyLockLightsUntilReleased) {
  ASSERT_TRUE(m_client.FocusedWindow());
  desktop::MenuKeyGrab grab;
  ASSERT_TRUE(grab.Grab());
  EXPECT_TRUE(grab.Active());
  EXPECT_TRUE(grab.Grab());  // already held
  RootKeyObserver ours(m_menu);
  QtObserver qt;

  const struct {
    const char* name;
    unsigned locks;
  } kLockStates[] = {
      {"none", 0}, {"Caps", LockMask}, {"Num", Mod2Mask}, {"Caps+Num", LockMask | Mod2Mask}};
  int expected = 0;
  for (const auto& state : kLockStates) {
    m_client.SetLocks(state.locks);
    m_client.Tap(m_menu);
    ++expected;
    EXPECT_TRUE(test::WaitUntil([&] { return ours.presses == expected; }, 5000)) << state.name;
    EXPECT_EQ(m_client.PressesReceived(m_menu), 0) << state.name;
  }
  // Presses on the root window mean nothing to Qt.
  test::Wait(100);
  EXPECT_EQ(qt.menuKeys + qt.otherKeys, 0);

  grab.Release();
  EXPECT_FALSE(grab.Active());
  for (const auto& state : kLockStates) {
    m_client.SetLocks(state.locks);
    m_client.Tap(m_menu);
    EXPECT_EQ(m_client.PressesReceived(m_menu), 1) << state.name;
  }
  EXPECT_EQ(ours.presses, expected);
}

TEST_F(MenuKeyTest, HeldKeyLeavesOurFocusedWindowActiveAndUntouched) {
  QWidget window;
  window.resize(300, 200);
  ASSERT_TRUE(ShownAndFocused(window));
  QtObserver qt;
  {
    desktop::MenuKeyGrab grab;
    ASSERT_TRUE(grab.Grab());
    // Longer than Qt waits for the focus to come back before it deactivates a window.
    m_client.Tap(m_menu, 800);
    test::Wait(300);
    EXPECT_EQ(qt.deactivations, 0);
    EXPECT_EQ(QGuiApplication::focusWindow(), window.windowHandle());
    EXPECT_EQ(qt.menuKeys, 0);
  }
  // Without the grab the same press is the window's own.
  m_client.Tap(m_menu);
  EXPECT_TRUE(test::WaitUntil([&] { return qt.menuKeys > 0; }, 5000));
  EXPECT_EQ(qt.deactivations, 0);
}

TEST_F(MenuKeyTest, AnotherClientsGrabMakesOursFailAndLeaveNothingGrabbed) {
  ASSERT_TRUE(m_client.FocusedWindow());
  // Only the Caps Lock variant: ours would get the plain one if it kept half a grab.
  ASSERT_TRUE(m_client.GrabKey(m_menu, LockMask));
  desktop::MenuKeyGrab grab;
  EXPECT_FALSE(grab.Grab());
  EXPECT_FALSE(grab.Active());
  grab.Release();

  m_client.Tap(m_menu);
  EXPECT_EQ(m_client.PressesReceived(m_menu), 1);
}

// --- stacking ---

class StackingTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_client.connected());
    ASSERT_FALSE(m_client.Property(m_client.root(), "_NET_SUPPORTING_WM_CHECK").empty())
        << "no window manager runs on the test's display";
    m_ours.setWindowTitle("ours");
    m_other.setWindowTitle("other");
    m_ours.setGeometry(100, 100, 400, 300);
    m_other.setGeometry(200, 150, 400, 300);
    m_ours.show();
    m_other.show();
    // Managed by the window manager, and mapped as far as Qt knows: Qt defers an activation
    // asked for before that, which would then come after the test's own requests.
    ASSERT_TRUE(test::WaitUntil(
        [&] {
          return Index(m_ours) >= 0 && Index(m_other) >= 0 && m_ours.windowHandle()->isExposed() &&
                 m_other.windowHandle()->isExposed();
        },
        10000));
  }

  int Index(const QWidget& widget) { return m_client.StackingIndex(IdOf(widget)); }
  bool OursAbove() { return Index(m_ours) > Index(m_other); }
  static bool Xdotool(const QStringList& arguments) {
    return QProcess::execute("xdotool", arguments) == 0;
  }
  static bool Activate(const QWidget& widget) {
    return Xdotool({"windowactivate", QString::number(IdOf(widget))});
  }

  OtherClient m_client;
  QWidget m_ours;
  QWidget m_other;
};

TEST_F(StackingTest, AboveStateComesAndGoesAndKeepsOurWindowOverTheActiveOne) {
  desktop::SetAboveOthers(&m_ours, true);
  ASSERT_TRUE(test::WaitUntil(
      [&] { return m_client.HasState(IdOf(m_ours), "_NET_WM_STATE_ABOVE"); }, 5000));
  ASSERT_TRUE(Activate(m_other));
  ASSERT_TRUE(test::WaitUntil([&] { return desktop::IsForeground(&m_other); }, 5000));
  EXPECT_TRUE(OursAbove());

  desktop::SetAboveOthers(&m_ours, false);
  EXPECT_TRUE(test::WaitUntil(
      [&] { return !m_client.HasState(IdOf(m_ours), "_NET_WM_STATE_ABOVE"); }, 5000));
}

TEST_F(StackingTest, LowerToBottomPutsOurWindowUnderTheOther) {
  desktop::BringToFront(&m_ours);
  ASSERT_TRUE(test::WaitUntil([&] { return desktop::IsForeground(&m_ours) && OursAbove(); }, 5000));
  desktop::LowerToBottom(&m_ours);
  EXPECT_TRUE(test::WaitUntil([&] { return !OursAbove(); }, 5000));
  EXPECT_EQ(Index(m_ours), 0);
}

TEST_F(StackingTest, ForegroundFollowsActivationAndBringToFrontWinsItBackEvenWhenMinimised) {
  ASSERT_TRUE(Activate(m_other));
  EXPECT_TRUE(test::WaitUntil(
      [&] { return desktop::IsForeground(&m_other) && !desktop::IsForeground(&m_ours); }, 5000));

  desktop::BringToFront(&m_ours);
  EXPECT_TRUE(test::WaitUntil(
      [&] { return desktop::IsForeground(&m_ours) && !desktop::IsForeground(&m_other); }, 5000));
  EXPECT_TRUE(OursAbove());

  // Minimised by the window manager, so that Qt's idea of the state comes from it: Qt's own
  // showMinimized() followed at once by a restore can leave Qt believing the window minimised.
  ASSERT_TRUE(Xdotool({"windowminimize", QString::number(IdOf(m_ours))}));
  ASSERT_TRUE(test::WaitUntil([&] { return m_ours.isMinimized(); }, 5000));
  desktop::BringToFront(&m_ours);
  EXPECT_TRUE(test::WaitUntil(
      [&] { return !m_ours.isMinimized() && desktop::IsForeground(&m_ours); }, 5000));
}

TEST(Stacking, WindowNeverShownIsLeftAloneAndNoNativeWindowIsMade) {
  QWidget hidden;
  EXPECT_FALSE(desktop::IsForeground(&hidden));
  EXPECT_FALSE(desktop::IsForeground(nullptr));
  desktop::SetAboveOthers(&hidden, true);
  desktop::LowerToBottom(&hidden);
  desktop::BringToFront(&hidden);
  desktop::BringToFront(nullptr);
  EXPECT_FALSE(hidden.testAttribute(Qt::WA_WState_Created));
}

// --- off X11 ---

// Everything, on Qt's offscreen platform (this binary again): false answers and no crash.
int RunOffscreen(int argc, char** argv) {
  QApplication app(argc, argv);
  QWidget window;
  window.show();
  desktop::ScreenSaverInhibitor inhibitor;
  desktop::MenuKeyGrab grab;
  const bool inhibited = inhibitor.Inhibit("Playing") || inhibitor.Active();
  const bool grabbed = grab.Grab() || grab.Active();
  desktop::SimulateUserActivity();
  desktop::SetAboveOthers(&window, true);
  desktop::LowerToBottom(&window);
  desktop::BringToFront(&window);
  const bool foreground = desktop::IsForeground(&window);
  inhibitor.Release();
  grab.Release();
  std::printf("%s %d %d %d\n", qPrintable(QGuiApplication::platformName()), inhibited, grabbed,
              foreground);
  return 0;
}

TEST(OffX11, EveryServiceIsInert) {
  QProcess child;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("QT_QPA_PLATFORM", "offscreen");
  child.setProcessEnvironment(env);
  child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  child.start(QCoreApplication::applicationFilePath(), {"--offscreen"});
  ASSERT_TRUE(child.waitForFinished(20000));
  EXPECT_EQ(child.exitCode(), 0);
  EXPECT_EQ(QString::fromUtf8(child.readAllStandardOutput()).trimmed(), "offscreen 0 0 0");
}

const test::ChildMode kFakeScreenSaver("--fake-screen-saver", &RunFakeScreenSaver);
const test::ChildMode kOffscreen("--offscreen", &RunOffscreen);
const auto* const kBus = testing::AddGlobalTestEnvironment(new test::PrivateSessionBus);

}  // namespace
