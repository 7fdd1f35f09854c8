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

  sender.Send("<invoke name=\"a\"/>");
  object.Complete(std::nullopt);  // a failure is swallowed
  sender.Send("<invoke name=\"b\"/>");
  object.Complete(QString("<true/>"));
  closing = true;
  sender.Send("<invoke name=\"c\"/>");
  sender.Send("<invoke name=\"d\"/>");

  EXPECT_EQ(object.requests,
            (std::vector<QString>{"<invoke name=\"a\"/>", "<invoke name=\"b\"/>"}));
}

TEST(HostCallSender, WithoutFlagNeverCloses) {
  FakeFlashObject object;
  TShockwaveFlashEx flash(object);
  HostCallSender sender(flash, nullptr);
  sender.Send("<invoke/>");
  EXPECT_EQ(object.requests, std::vector<QString>{"<invoke/>"});
}

}  // namespace
}  // namespace bridge
