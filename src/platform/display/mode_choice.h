#pragma once

#include <cstddef>
#include <optional>
#include <vector>

// The decisions of a display mode switch, apart from the X calls that carry them out.
namespace display {

/// A rectangle of the X screen, in pixels.
struct ScreenRect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
};

/// An output that shows part of the screen: where, and whether it is the primary output.
struct LitOutput {
  ScreenRect rect;
  bool primary = false;
};

/// A mode an output offers.
struct OfferedMode {
  unsigned long id = 0;
  int width = 0;
  int height = 0;
  double refresh = 0;
};

/// The output that shows the point (the window's centre): the first containing it, else the
/// primary, else the first; none when `outputs` is empty.
std::optional<std::size_t> ChooseOutput(const std::vector<LitOutput>& outputs, int x, int y);

/// The mode of exactly `width` x `height`; of several, the one whose refresh rate is nearest
/// `currentRefresh`, the earlier on a tie (outputs list their preferred modes first).
std::optional<unsigned long> ChooseMode(const std::vector<OfferedMode>& modes, int width,
                                        int height, double currentRefresh);

/// The smallest screen, anchored at 0,0, that holds every rectangle.
ScreenRect BoundingScreen(const std::vector<ScreenRect>& rects);

/// Vertical refresh rate in Hz of a mode's timings; 0 for empty timings.
double RefreshRate(unsigned long dotClock, unsigned hTotal, unsigned vTotal, bool interlaced,
                   bool doubleScan);

}  // namespace display
