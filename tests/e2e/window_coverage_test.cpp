// Whether other windows cover ours (platform/desktop/window_coverage.h), as the X server tells
// it under a window manager that composites nothing: openbox on Xvfb (run under
// with-display.sh).
#include "platform/desktop/window_coverage.h"

#include <gtest/gtest.h>

#include <QList>
#include <QWidget>
#include <QWindow>

#include "wait.h"

namespace {

bool Exposed(const QWidget& widget) {
  return widget.windowHandle() && widget.windowHandle()->isExposed();
}

TEST(WindowCoverage, OnlyAWindowCoveredWholeCountsAsCovered) {
  QWidget ours;
  ours.setGeometry(200, 200, 400, 300);
  QList<bool> reports;
  desktop::WindowCoverage coverage(&ours, [&](bool covered) { reports << covered; });
  ours.show();
  ASSERT_TRUE(test::WaitUntil([&] { return Exposed(ours); }, 10000));

  // Shown later, another window goes above ours.
  QWidget other;
  other.setGeometry(400, 300, 400, 300);
  other.show();
  ASSERT_TRUE(test::WaitUntil([&] { return Exposed(other); }, 10000));
  other.hide();
  // Covered in part and then not at all, ours never counted as covered: the first report
  // comes with the whole cover.
  other.setGeometry(0, 0, 1200, 900);
  other.show();
  ASSERT_TRUE(test::WaitUntil([&] { return !reports.isEmpty(); }, 10000));
  EXPECT_EQ(reports, QList<bool>{true});
  other.hide();
  EXPECT_TRUE(test::WaitUntil([&] { return reports.size() == 2; }, 10000));
  EXPECT_EQ(reports, (QList<bool>{true, false}));
}

}  // namespace
