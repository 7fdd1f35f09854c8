/*
 * Checks that HostCallSender passes requests through TShockwaveFlashEx to the Flash object until
 * the closing flag it points to turns true, then drops them, and that with a null flag it keeps
 * sending. Completing a call with a failure or with a value does not stop later sends.
 */
#include "bridge/host_call_sender.h"

#include <gtest/gtest.h>

#include <QString>
#include <optional>
#include <vector>

#include "bridge/tshockwaveflashex.h"
#include "fake_flash_object.h"
#include "qstring_printer.h"

namespace bridge {
namespace {

using test::FakeFlashObject;

TEST(HostCallSender, SendsUntilClosingThenDropsEverything) {
  FakeFlashObject object;
  TShockwaveFlashEx flash(object);
  bool closing = false;
  HostCallSender sender(flash, &closing);

  sender.Send(test::Request("a", "1"));
  object.Complete(std::nullopt);  // a failure is swallowed
  sender.Send(test::Request("b", "2"));
  object.Complete(InvokeValue(true));
  // The flag is read at each Send, so setting it after construction stops c and d.
  closing = true;
  sender.Send(test::Request("c", "3"));
  sender.Send(test::Request("d", "4"));

  EXPECT_EQ(object.requests, (std::vector<QString>{test::ReceivedRequest("a", "1"),
                                                   test::ReceivedRequest("b", "2")}));
}

TEST(HostCallSender, WithoutFlagNeverCloses) {
  FakeFlashObject object;
  TShockwaveFlashEx flash(object);
  HostCallSender sender(flash, nullptr);
  sender.Send(test::Request("a", "1"));
  EXPECT_EQ(object.requests, std::vector<QString>{test::ReceivedRequest("a", "1")});
}

}  // namespace
}  // namespace bridge
