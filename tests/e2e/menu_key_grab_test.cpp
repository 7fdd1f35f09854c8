// The Menu key taken from every window (platform/desktop/menu_key_grab.h) on a real X server
// with openbox (run under with-display.sh).
#include "platform/desktop/menu_key_grab.h"

#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <QAbstractNativeEventFilter>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QWidget>
#include <QWindow>

#include "wait.h"
#include "x_client.h"

namespace {

using test::XClient;

// What reaches Qt: key events and activation changes of any widget.
class QtObserver : public QObject {
 public:
  QtObserver() { qApp->installEventFilter(this); }
  ~QtObserver() override { qApp->removeEventFilter(this); }

  int MenuKeys() const { return m_menuKeys; }
  int OtherKeys() const { return m_otherKeys; }
  int Deactivations() const { return m_deactivations; }

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::KeyPress) {
      ++(static_cast<QKeyEvent*>(event)->key() == Qt::Key_Menu ? m_menuKeys : m_otherKeys);
    } else if (event->type() == QEvent::WindowDeactivate) {
      ++m_deactivations;
    }
    return false;
  }

 private:
  int m_menuKeys = 0;
  int m_otherKeys = 0;
  int m_deactivations = 0;
};

// What comes to this process from the X server before Qt handles it: the raw presses of one key
// (on the root window, while grabbed), and the client's markers, which it takes. Native
// filters run newest first, so one installed after the grab's own sees the events before that
// drops them.
class NativeObserver : public QAbstractNativeEventFilter {
 public:
  NativeObserver(XClient::KeyCode key, unsigned long markerAtom)
      : m_key(key), m_markerAtom(markerAtom) {
    qApp->installNativeEventFilter(this);
  }
  ~NativeObserver() override { qApp->removeNativeEventFilter(this); }

  int Presses() const { return m_presses; }
  int Markers() const { return m_markers; }

  bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
    if (type != "xcb_generic_event_t") return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    switch (event->response_type & 0x7f) {
      case XCB_KEY_PRESS:
        if (reinterpret_cast<const xcb_key_press_event_t*>(event)->detail == m_key) ++m_presses;
        return false;
      case XCB_CLIENT_MESSAGE:
        if (reinterpret_cast<const xcb_client_message_event_t*>(event)->type != m_markerAtom)
          return false;
        ++m_markers;
        return true;
      default:
        return false;
    }
  }

 private:
  XClient::KeyCode m_key;
  unsigned long m_markerAtom;
  int m_presses = 0;
  int m_markers = 0;
};

bool ShownAndFocused(QWidget& widget) {
  widget.show();
  widget.activateWindow();
  return test::WaitUntil([&] { return QGuiApplication::focusWindow() == widget.windowHandle(); },
                         10000);
}

class MenuKeyGrabTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_client.Connected());
    m_menu = m_client.KeyFor("Menu");
    ASSERT_NE(m_menu, 0);
  }
  void TearDown() override { m_client.SetLocks(XClient::kNoLocks); }

  XClient m_client;
  XClient::KeyCode m_menu = 0;
};

TEST_F(MenuKeyGrabTest, TakesTheKeyFromTheFocusedWindowWithAnyLockLightsUntilReleased) {
  ASSERT_TRUE(m_client.OpenFocusedWindow());
  desktop::MenuKeyGrab grab;
  ASSERT_TRUE(grab.Grab());
  EXPECT_TRUE(grab.Active());
  EXPECT_TRUE(grab.Grab());  // already held
  NativeObserver ours(m_menu, m_client.MarkerAtom());
  QtObserver qt;

  const struct {
    const char* name;
    unsigned locks;
  } kLockStates[] = {{"none", XClient::kNoLocks},
                     {"Caps", XClient::kCapsLock},
                     {"Num", XClient::kNumLock},
                     {"Caps+Num", XClient::kCapsLock | XClient::kNumLock}};
  int expected = 0;
  for (const auto& state : kLockStates) {
    m_client.SetLocks(state.locks);
    m_client.Tap(m_menu);
    ++expected;
    EXPECT_TRUE(test::WaitUntil([&] { return ours.Presses() == expected; }, 5000)) << state.name;
    EXPECT_EQ(m_client.PressesReceived(m_menu), 0) << state.name;
  }
  // Presses on the root window mean nothing to Qt: had it made key events of them, they would
  // be delivered by the end of the event loop's pass that brings the marker sent after them.
  QWidget markerTarget;
  m_client.SendMarker(static_cast<XClient::WindowId>(markerTarget.winId()));
  ASSERT_TRUE(test::WaitUntil([&] { return ours.Markers() == 1; }, 5000));
  QCoreApplication::processEvents();
  EXPECT_EQ(qt.MenuKeys() + qt.OtherKeys(), 0);

  grab.Release();
  EXPECT_FALSE(grab.Active());
  for (const auto& state : kLockStates) {
    m_client.SetLocks(state.locks);
    m_client.Tap(m_menu);
    EXPECT_EQ(m_client.PressesReceived(m_menu), 1) << state.name;
  }
  EXPECT_EQ(ours.Presses(), expected);
}

TEST_F(MenuKeyGrabTest, AHeldKeyLeavesOurFocusedWindowActiveAndUntouched) {
  QWidget window;
  window.resize(300, 200);
  ASSERT_TRUE(ShownAndFocused(window));
  const XClient::KeyCode a = m_client.KeyFor("a");
  QtObserver qt;
  {
    desktop::MenuKeyGrab grab;
    ASSERT_TRUE(grab.Grab());
    // Longer than Qt waits for the focus to come back before it deactivates a window. Then a
    // key of the window's own as the marker: what the held key did to it came before.
    m_client.Tap(m_menu, 800);
    m_client.Tap(a);
    ASSERT_TRUE(test::WaitUntil([&] { return qt.OtherKeys() > 0; }, 5000));
    EXPECT_EQ(qt.Deactivations(), 0);
    EXPECT_EQ(QGuiApplication::focusWindow(), window.windowHandle());
    EXPECT_EQ(qt.MenuKeys(), 0);
  }
  // Without the grab the same press is the window's own.
  m_client.Tap(m_menu);
  EXPECT_TRUE(test::WaitUntil([&] { return qt.MenuKeys() > 0; }, 5000));
  EXPECT_EQ(qt.Deactivations(), 0);
}

TEST_F(MenuKeyGrabTest, AnotherClientsGrabMakesOursFailAndLeaveNothingGrabbed) {
  ASSERT_TRUE(m_client.OpenFocusedWindow());
  // Only the Caps Lock variant: ours would get the plain one if it kept half a grab.
  ASSERT_TRUE(m_client.GrabKey(m_menu, XClient::kCapsLock));
  desktop::MenuKeyGrab grab;
  EXPECT_FALSE(grab.Grab());
  EXPECT_FALSE(grab.Active());
  grab.Release();

  m_client.Tap(m_menu);
  EXPECT_EQ(m_client.PressesReceived(m_menu), 1);
}

}  // namespace
