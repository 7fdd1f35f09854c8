/*
 * Chooses the Qt platform plugin, and on a seatless Wayland compositor the input context, by
 * writing QT_QPA_PLATFORM and QT_IM_MODULE before the application is made, then reports what the
 * running platform allows. ChooseWindowSystem only decides, from environment values and a seat
 * probe handed to it; ChooseWindowSystemForThisProcess feeds it the real environment and
 * CompositorHasSeat, which reads the compositor's globals on a short-lived connection.
 */
#include <wayland-client.h>

#include <QGuiApplication>
#include <cstring>

#include "common/log.h"
#include "platform/desktop/window_system.h"

namespace desktop {
namespace {

constexpr vorn::LogChannel kLog{"desktop"};

// Any name Qt has no input-context plugin for gives the plain context: keys go to the widget
// as they are typed, without an input method.
constexpr char kNoInputMethod[] = "none";

// Registry callback: the bool passed as listener data turns true once any announced global is a
// wl_seat, and nothing sets it back.
void OnGlobal(void* data, wl_registry*, uint32_t, const char* interface, uint32_t) {
  if (std::strcmp(interface, wl_seat_interface.name) == 0) *static_cast<bool*>(data) = true;
}

// The listener needs a function for removals too; the probe keeps no globals, so there is nothing
// to drop.
void OnGlobalRemoved(void*, wl_registry*, uint32_t) {}

// Asks the compositor on a connection of our own, before Qt makes its own.
bool CompositorHasSeat(const QByteArray& display) {
  // An empty name passes null, so libwayland picks the display from its own defaults.
  wl_display* connection = wl_display_connect(display.isEmpty() ? nullptr : display.constData());
  if (!connection) return false;
  bool seat = false;
  static const wl_registry_listener kListener{OnGlobal, OnGlobalRemoved};
  wl_registry* registry = wl_display_get_registry(connection);
  wl_registry_add_listener(registry, &kListener, &seat);
  // The roundtrip returns once the compositor has answered, by which time the globals it already
  // had are announced, so `seat` is settled.
  wl_display_roundtrip(connection);
  wl_registry_destroy(registry);
  wl_display_disconnect(connection);
  return seat;
}

}  // namespace

WindowSystemChoice ChooseWindowSystem(const WindowSystemEnvironment& environment,
                                      bool (*waylandHasSeat)(const QByteArray& display)) {
  WindowSystemChoice choice;
  if (!environment.platform.isEmpty()) return choice;  // the player's choice stands
  if (!environment.x11Display.isEmpty()) {
    choice.platform = "xcb";
    return choice;
  }
  if (environment.waylandDisplay.isEmpty()) return choice;  // Qt's own default, and its error
  choice.platform = "wayland";
  // The && order means the seat probe runs only when no input method was chosen.
  if (environment.inputMethod.isEmpty() && !waylandHasSeat(environment.waylandDisplay))
    choice.inputMethod = kNoInputMethod;
  return choice;
}

void ChooseWindowSystemForThisProcess() {
  const WindowSystemChoice choice =
      ChooseWindowSystem({qgetenv("QT_QPA_PLATFORM"), qgetenv("DISPLAY"),
                          qgetenv("WAYLAND_DISPLAY"), qgetenv("QT_IM_MODULE")},
                         CompositorHasSeat);
  if (!choice.platform.isEmpty()) qputenv("QT_QPA_PLATFORM", choice.platform);
  if (!choice.inputMethod.isEmpty()) {
    qputenv("QT_IM_MODULE", choice.inputMethod);
    kLog.Info("the compositor offers no seat: text is typed without an input method");
  }
}

bool RunsOnX11() { return QGuiApplication::platformName() == QLatin1String("xcb"); }

void LogWhatTheDesktopLacks() {
  if (RunsOnX11()) return;
  kLog.Info(QStringLiteral("the desktop (%1) lets no program take the Menu key, set the "
                           "stacking of its window, simulate the user's activity or change the "
                           "display mode: the game goes without them, and full screen keeps "
                           "the desktop's resolution")
                .arg(QGuiApplication::platformName()));
}

}  // namespace desktop
