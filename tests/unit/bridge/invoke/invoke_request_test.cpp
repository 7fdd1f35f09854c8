/*
 * Checks that BuildInvokeRequest wraps a name and a string argument in an invoke element, copying
 * the argument unescaped and adding no returntype. RightClickRequest sends "rightclick" with its
 * quotes kept in the argument.
 */
#include "bridge/invoke/invoke_request.h"

#include <gtest/gtest.h>

namespace bridge {
namespace {

TEST(InvokeRequest, ArgumentGoesInUnescaped) {
  EXPECT_EQ(BuildInvokeRequest("load", R"(<data file="a&b.xml"/> é)"),
            QString::fromUtf8(R"(<invoke name="load"><arguments><string><data file="a&b.xml"/> é)"
                              R"(</string></arguments></invoke>)"));
  EXPECT_EQ(BuildInvokeRequest("f", ""),
            R"(<invoke name="f"><arguments><string></string></arguments></invoke>)");
}

TEST(InvokeRequest, RightClickKeepsQuotesInArgument) {
  EXPECT_EQ(
      RightClickRequest(),
      R"(<invoke name="rightclick"><arguments><string>"rightclick"</string></arguments></invoke>)");
}

}  // namespace
}  // namespace bridge
