/*
 * Full-screen handling for a compositor that keeps its outputs: Initialize switches nothing, it
 * only checks the requested size against the screen and records whether that check passed.
 */
#include "platform/display/compositor_display_surface.h"

#include <QGuiApplication>
#include <QScreen>

#include "common/log.h"

namespace display {
namespace {

constexpr vorn::LogChannel kLog{"display"};

}  // namespace

CompositorDisplaySurface::CompositorDisplaySurface(QWidget* window) : m_window(window) {}

DisplaySurface::InitResult CompositorDisplaySurface::Initialize() {
  m_initialized = false;
  if (options.fullScreen) {
    // The QPointer turns null once the widget is gone; the primary screen is judged then.
    const QScreen* screen = m_window ? m_window->screen() : QGuiApplication::primaryScreen();
    if (!screen) return InitResult::Error;
    const QSize wanted(displayWidth, displayHeight);
    // A 1920x1080 screen with 1280x720 requested gives Refused and leaves the surface
    // uninitialised.
    if (screen->size() != wanted) {
      kLog.Info(QStringLiteral("full screen at %1x%2 refused: the compositor keeps the screen at "
                               "%3x%4")
                    .arg(wanted.width())
                    .arg(wanted.height())
                    .arg(screen->size().width())
                    .arg(screen->size().height()));
      return InitResult::Refused;
    }
  }
  m_initialized = true;
  return InitResult::Ok;
}

void CompositorDisplaySurface::Finalize() { m_initialized = false; }

bool CompositorDisplaySurface::Initialized() const { return m_initialized; }

void CompositorDisplaySurface::SendToBack() {}

}  // namespace display
