#include "platform/desktop/window_coverage.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QEvent>
#include <QWidget>
#include <cstdlib>

// X headers last: their macros clash with Qt's names.
#include "platform/desktop/x11_connection.h"

namespace desktop {

// The X server reports a window's visibility only to clients that ask for it, and Qt does not.
// The request adds to the events Qt selected on its window, on Qt's own connection, so the
// reports arrive among Qt's events; it is made again whenever Qt makes a new native window.
class WindowCoverage::Watcher : public QObject, public QAbstractNativeEventFilter {
 public:
  Watcher(QWidget* window, std::function<void(bool covered)> onChange)
      : m_window(window->window()), m_onChange(std::move(onChange)) {
    m_window->installEventFilter(this);
    QCoreApplication::instance()->installNativeEventFilter(this);
    if (m_window->isVisible()) Select();
  }

  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Show || event->type() == QEvent::WinIdChange) Select();
    return false;
  }

  bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
    if (type != "xcb_generic_event_t" || m_selected == 0) return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    if ((event->response_type & 0x7f) != XCB_VISIBILITY_NOTIFY) return false;
    const auto* visibility = reinterpret_cast<const xcb_visibility_notify_event_t*>(event);
    if (visibility->window != m_selected) return false;
    const bool covered = visibility->state == XCB_VISIBILITY_FULLY_OBSCURED;
    // A window whose frame the window manager takes away (to minimise it) is reported fully
    // obscured too, though nothing covers it: that is no cover.
    if (covered && !Viewable()) return false;
    if (covered != m_covered) {
      m_covered = covered;
      m_onChange(covered);
    }
    return false;  // Qt has no use for it, but may one day
  }

 private:
  void Select() {
    const std::optional<x11::Connection> x = x11::AppConnection();
    if (!x || !m_window->testAttribute(Qt::WA_WState_Created)) return;
    const auto id = static_cast<xcb_window_t>(m_window->internalWinId());
    if (id == 0 || id == m_selected) return;
    xcb_get_window_attributes_reply_t* attributes =
        xcb_get_window_attributes_reply(x->xcb, xcb_get_window_attributes(x->xcb, id), nullptr);
    if (!attributes) return;
    const uint32_t mask = attributes->your_event_mask | XCB_EVENT_MASK_VISIBILITY_CHANGE;
    std::free(attributes);
    xcb_change_window_attributes(x->xcb, id, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(x->xcb);
    m_selected = id;
    // A new window starts out seen; its first report follows when it is not.
    if (m_covered) {
      m_covered = false;
      m_onChange(false);
    }
  }

  bool Viewable() const {
    const std::optional<x11::Connection> x = x11::AppConnection();
    if (!x) return false;
    xcb_get_window_attributes_reply_t* attributes = xcb_get_window_attributes_reply(
        x->xcb, xcb_get_window_attributes(x->xcb, m_selected), nullptr);
    if (!attributes) return false;
    const bool viewable = attributes->map_state == XCB_MAP_STATE_VIEWABLE;
    std::free(attributes);
    return viewable;
  }

  QWidget* m_window;
  std::function<void(bool covered)> m_onChange;
  xcb_window_t m_selected = 0;
  bool m_covered = false;
};

WindowCoverage::WindowCoverage(QWidget* window, std::function<void(bool covered)> onChange)
    : m_watcher(std::make_unique<Watcher>(window, std::move(onChange))) {}

WindowCoverage::~WindowCoverage() = default;

}  // namespace desktop
