#pragma once

#include <QByteArray>
#include <QString>

// Which window system the program shows its window on. On X11 every desktop service works; a
// Wayland compositor keeps the display modes, the keyboard's other clients, the stacking of
// windows and the input devices to itself.
namespace desktop {

/// Where the process runs, read from its environment.
struct WindowSystemEnvironment {
  QByteArray platform;        // QT_QPA_PLATFORM: the player's own choice when set
  QByteArray x11Display;      // DISPLAY
  QByteArray waylandDisplay;  // WAYLAND_DISPLAY
  QByteArray inputMethod;     // QT_IM_MODULE
};

/// What to set before the application exists; an empty value sets nothing.
struct WindowSystemChoice {
  QByteArray platform;     // for QT_QPA_PLATFORM
  QByteArray inputMethod;  // for QT_IM_MODULE
};

/// X11 wherever an X server is reachable (an X11 desktop, or XWayland in a Wayland session),
/// unless the player chose a platform; pure Wayland otherwise. On pure Wayland without a seat,
/// Qt's text-input support would follow a seat that does not exist as soon as the engine's
/// view asks for the input method, and crash: there the plain input context is chosen (no
/// input method), unless the player chose one. `waylandHasSeat` is asked only then.
WindowSystemChoice ChooseWindowSystem(const WindowSystemEnvironment& environment,
                                      bool (*waylandHasSeat)(const QByteArray& display));

/// Applies ChooseWindowSystem to this process's environment, asking the compositor itself
/// whether it offers a seat. Call before the application is made.
void ChooseWindowSystemForThisProcess();

/// Whether the application runs on Qt's X11 platform. After the application exists.
bool RunsOnX11();

/// Says once, in the log, what the desktop does not allow when it is not X11 (the Menu key
/// grab, the stacking hints, the user-activity poke, display modes). After the application
/// exists.
void LogWhatTheDesktopLacks();

}  // namespace desktop
