/*
 * Decisions for a mode switch with no X calls: which output, which mode, the screen size that
 * holds all outputs, and a mode's refresh rate.
 */
#include "platform/display/mode_choice.h"

#include <algorithm>
#include <cmath>

namespace display {

namespace {

// Half-open, so a point at x = 1920 is outside a rectangle at 0,0 of width 1920 and belongs to its
// right neighbour.
bool Contains(const ScreenRect& rect, int x, int y) {
  return x >= rect.x && y >= rect.y && x < rect.x + rect.width && y < rect.y + rect.height;
}

}  // namespace

std::optional<std::size_t> ChooseOutput(const std::vector<LitOutput>& outputs, int x, int y) {
  for (std::size_t i = 0; i < outputs.size(); ++i) {
    if (Contains(outputs[i].rect, x, y)) return i;
  }
  for (std::size_t i = 0; i < outputs.size(); ++i) {
    if (outputs[i].primary) return i;
  }
  if (outputs.empty()) return std::nullopt;
  return 0;
}

std::optional<unsigned long> ChooseMode(const std::vector<OfferedMode>& modes, int width,
                                        int height, double currentRefresh) {
  std::optional<unsigned long> best;
  double bestDistance = 0;
  for (const OfferedMode& mode : modes) {
    if (mode.width != width || mode.height != height) continue;
    const double distance = std::fabs(mode.refresh - currentRefresh);
    // Strict less-than keeps the earlier mode on an equal distance.
    if (!best || distance < bestDistance) {
      best = mode.id;
      bestDistance = distance;
    }
  }
  return best;
}

ScreenRect BoundingScreen(const std::vector<ScreenRect>& rects) {
  ScreenRect screen;
  for (const ScreenRect& rect : rects) {
    // Only far edges count and x, y stay 0: rects 0,0 1920x1080 and 1920,0 1280x1024 give
    // 3200x1080.
    screen.width = std::max(screen.width, rect.x + rect.width);
    screen.height = std::max(screen.height, rect.y + rect.height);
  }
  return screen;
}

double RefreshRate(unsigned long dotClock, unsigned hTotal, unsigned vTotal, bool interlaced,
                   bool doubleScan) {
  double lines = vTotal;
  // An interlaced frame draws each field in half the lines; a double-scanned one draws each
  // line twice.
  if (interlaced) lines /= 2;
  if (doubleScan) lines *= 2;
  if (hTotal == 0 || lines == 0) return 0;
  // For example 148500000 / (2200 x 1125) gives 60 Hz.
  return static_cast<double>(dotClock) / (static_cast<double>(hTotal) * lines);
}

}  // namespace display
