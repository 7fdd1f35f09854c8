// Simulated user activity (platform/desktop/user_activity.h) on a real X server (run under
// with-display.sh): the server counts it as input.
#include "platform/desktop/user_activity.h"

#include <gtest/gtest.h>

#include "wait.h"
#include "x_client.h"

namespace {

TEST(UserActivity, CountsAsInputAndEndsTheScreenSaver) {
  test::XClient client;
  ASSERT_TRUE(client.Connected());
  client.SetSaverTimeout(1);
  ASSERT_TRUE(test::WaitUntil([&] { return client.IdleMs() >= 1500; }, 5000));
  desktop::SimulateUserActivity();
  EXPECT_TRUE(test::WaitUntil([&] { return client.IdleMs() < 500; }, 2000)) << client.IdleMs();
  EXPECT_TRUE(test::WaitUntil([&] { return !client.SaverOn(); }, 2000));
}

}  // namespace
