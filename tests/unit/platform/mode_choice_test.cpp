#include "platform/display/mode_choice.h"

#include <gtest/gtest.h>

namespace display {
namespace {

// Two outputs side by side: 1920x1080 at the left, 1280x1024 (primary) at the right.
const std::vector<LitOutput> kTwoOutputs = {{{0, 0, 1920, 1080}, false},
                                            {{1920, 0, 1280, 1024}, true}};

TEST(ChooseOutput, TakesTheOneHoldingThePointElseThePrimaryElseTheFirst) {
  struct Case {
    std::vector<LitOutput> outputs;
    int x, y;
    std::optional<std::size_t> chosen;
  };
  const Case cases[] = {
      {kTwoOutputs, 960, 540, 0},
      {kTwoOutputs, 1919, 1079, 0},
      {kTwoOutputs, 1920, 0, 1},     // the left edge belongs to the right output
      {kTwoOutputs, 2000, 1050, 1},  // below the right output: off every output, so the primary
      {kTwoOutputs, -1, -1, 1},      // no window position known
      {{{{0, 0, 800, 600}, false}, {{800, 0, 800, 600}, false}}, 5000, 5000, 0},
      {{}, 0, 0, std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ChooseOutput(c.outputs, c.x, c.y), c.chosen) << c.x << "," << c.y;
  }
}

TEST(ChooseMode, WantsTheExactSizeAndPrefersTheCurrentRefresh) {
  const std::vector<OfferedMode> modes = {
      {1, 1920, 1080, 60.0}, {2, 1024, 768, 75.0}, {3, 1024, 768, 60.0},
      {4, 1024, 768, 70.1},  {5, 1366, 768, 59.8}, {6, 768, 1024, 60.0},
  };
  EXPECT_EQ(ChooseMode(modes, 1024, 768, 60.0), 3u);
  EXPECT_EQ(ChooseMode(modes, 1024, 768, 72.0), 4u);
  EXPECT_EQ(ChooseMode(modes, 1024, 768, 0), 3u);     // nearest to nothing: the slowest
  EXPECT_EQ(ChooseMode(modes, 1366, 768, 60.0), 5u);  // any refresh when there is one
  EXPECT_EQ(ChooseMode(modes, 768, 1024, 60.0), 6u);  // width and height are not swapped
  EXPECT_EQ(ChooseMode(modes, 1366, 766, 60.0), std::nullopt);
  EXPECT_EQ(ChooseMode(modes, 1360, 768, 60.0), std::nullopt);
  EXPECT_EQ(ChooseMode({{7, 800, 600, 60.0}, {8, 800, 600, 60.0}}, 800, 600, 60.0), 7u);
}

TEST(BoundingScreen, HoldsEveryOutputFromTheOrigin) {
  EXPECT_EQ(BoundingScreen({{0, 0, 1024, 768}}).width, 1024);
  EXPECT_EQ(BoundingScreen({{0, 0, 1024, 768}}).height, 768);
  const ScreenRect two = BoundingScreen({{0, 0, 1024, 768}, {1920, 100, 1280, 1024}});
  EXPECT_EQ(two.width, 3200);
  EXPECT_EQ(two.height, 1124);
}

TEST(RefreshRate, FollowsTheTimings) {
  EXPECT_NEAR(RefreshRate(148500000, 2200, 1125, false, false), 60.0, 1e-9);
  EXPECT_NEAR(RefreshRate(65000000, 1344, 806, false, false), 60.004, 1e-3);
  EXPECT_NEAR(RefreshRate(74250000, 2200, 1125, true, false), 60.0, 1e-9);
  EXPECT_NEAR(RefreshRate(25175000, 800, 525, false, true), 29.97, 1e-2);
  EXPECT_EQ(RefreshRate(1000, 0, 0, false, false), 0);
}

}  // namespace
}  // namespace display
