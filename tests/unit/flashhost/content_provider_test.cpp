// The content provider: bytes and the player's callback meeting in either order, what the
// callback hears and when, and a producer racing the callback's arrival on another thread.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "content_fakes.h"
#include "flashhost/tcontentprovider.h"

namespace {

using flashhost::TContentProvider;
using testing::ElementsAre;
using testing::ElementsAreArray;

// One named order of steps run against a fresh provider, and the exact list of events the
// recording callback must hear.
struct Scenario {
  const char* name;
  // "write <bytes>", "attach" (the recording callback), "attach nothing", "release" (the
  // producer's stream).
  std::vector<std::string> steps;
  // Compared whole and in order by ElementsAreArray, so an extra, missing or reordered event fails
  // the row. In every row that has data, the field after 5 equals the byte count, e.g. 6 for
  // "abcdef".
  std::vector<std::string> events;
};

class ProviderScenarioTest : public testing::TestWithParam<Scenario> {};

// Runs the steps in order on one provider, one stream and one callback, then checks what that
// callback recorded.
TEST_P(ProviderScenarioTest, CallbackHears) {
  // Create hands back the provider and the producer's stream as a pair; the tests write through
  // the stream and treat dropping it as the producer finishing.
  auto [provider, stream] = TContentProvider::Create();
  auto callback = std::make_shared<test::RecordingCallback>();
  for (const std::string& step : GetParam().steps) {
    if (step.starts_with("write ")) {
      // substr(6) drops the six characters of "write ", so the step "write " writes an empty
      // block.
      test::WriteText(*stream, step.substr(6));
    } else if (step == "attach") {
      provider->SetCallback(callback);
    } else if (step == "attach nothing") {
      provider->SetCallback(nullptr);
    } else if (step == "release") {
      // The scenarios expect "stop 0" only after this step, so releasing the stream is what ends
      // the content.
      stream.reset();
    } else {
      // FAIL returns from the test body, so the remaining steps of a misspelled row are not run.
      FAIL() << "unknown step " << step;
    }
  }
  EXPECT_THAT(callback->events, ElementsAreArray(GetParam().events));
}

// Each Scenario::name becomes the test-name suffix, so names must be unique and use only letters,
// digits and underscores. Blocks written before any callback reach it as one joined notification
// when it attaches. Blocks written after it arrives reach it one per write. Content released with
// nothing written yields only "finished empty", with no start. A null callback keeps the buffered
// bytes for the next real one.
INSTANTIATE_TEST_SUITE_P(
    Orders, ProviderScenarioTest,
    testing::Values(
        Scenario{"BlocksBeforeTheCallbackGoInOneNotification",
                 {"write abc", "write de", "write f", "attach", "release"},
                 {"start", "data 5 6 abcdef", "stop 0"}},
        Scenario{"BlocksAfterTheCallbackGoOneByOne",
                 {"attach", "write abc", "write de", "release"},
                 {"start", "data 5 3 abc", "data 5 2 de", "stop 0"}},
        Scenario{"FinishedBeforeTheCallbackAllComesFromTheAttach",
                 {"write abc", "write de", "release", "attach"},
                 {"start", "data 5 5 abcde", "stop 0"}},
        Scenario{"CallbackBetweenBlocks",
                 {"write abc", "attach", "write de", "release"},
                 {"start", "data 5 3 abc", "data 5 2 de", "stop 0"}},
        Scenario{"NothingWrittenWithACallback", {"attach", "release"}, {"finished empty"}},
        Scenario{"NothingWrittenBeforeTheCallback", {"release", "attach"}, {"finished empty"}},
        Scenario{"EmptyBlockCountsAsWritten",
                 {"attach", "write ", "release"},
                 {"start", "data 5 0 ", "stop 0"}},
        Scenario{"EmptyCallbackKeepsTheBytesForTheNextOne",
                 {"attach nothing", "write abc", "release", "attach nothing", "attach"},
                 {"start", "data 5 3 abc", "stop 0"}},
        Scenario{"DetachedCallbackHearsNoMore",
                 {"attach", "write abc", "attach nothing", "write de", "release"},
                 {"start", "data 5 3 abc"}}),
    [](const testing::TestParamInfo<Scenario>& info) { return info.param.name; });

// The second callback takes over mid-stream and hears no start of its own. Once the content has
// ended, a later Finish and a reattach of the first callback add nothing to either log.
TEST(ContentProviderTest, StartAndStopGoOutOncePerProvider) {
  auto [provider, stream] = TContentProvider::Create();
  auto first = std::make_shared<test::RecordingCallback>();
  auto second = std::make_shared<test::RecordingCallback>();
  provider->SetCallback(first);
  test::WriteText(*stream, "abc");
  provider->SetCallback(second);
  test::WriteText(*stream, "de");
  stream.reset();
  provider->Finish();
  provider->SetCallback(first);

  EXPECT_THAT(first->events, ElementsAre("start", "data 5 3 abc"));
  EXPECT_THAT(second->events, ElementsAre("data 5 2 de", "stop 0"));
}

TEST(ContentProviderTest, WriteReportsWhatWasTaken) {
  auto [provider, stream] = TContentProvider::Create();
  auto callback = std::make_shared<test::RecordingCallback>();
  // 99 is a sentinel, so each check below proves that Write overwrote the count.
  std::uint32_t written = 99;
  EXPECT_TRUE(provider->IsEmpty());

  EXPECT_EQ(provider->Write("ab", 2, &written), flashhost::kSOk) << "buffered";
  EXPECT_EQ(written, 2u);
  EXPECT_FALSE(provider->IsEmpty());

  provider->SetCallback(callback);
  EXPECT_EQ(provider->Write("cd", 2, &written), flashhost::kSOk) << "taken by the callback";
  EXPECT_EQ(written, 2u);
  // The callback still records the block, as "data 5 2 ef" below shows, but refuses it. Write then
  // returns kSOk with a count of 0.
  callback->dataResult = flashhost::kEFail;
  EXPECT_EQ(provider->Write("ef", 2, &written), flashhost::kSOk) << "refused by the callback";
  EXPECT_EQ(written, 0u);
  // A null buffer gives kEPointer and zeroes the count even though a length of 2 is passed.
  EXPECT_EQ(provider->Write(nullptr, 2, &written), flashhost::kEPointer);
  EXPECT_EQ(written, 0u);

  stream.reset();
  // Reset to the sentinel so the 0 below comes from the write made after the finish.
  written = 99;
  EXPECT_EQ(provider->Write("gh", 2, &written), flashhost::kEUnexpected) << "after the finish";
  EXPECT_EQ(written, 0u);
  EXPECT_THAT(callback->events,
              ElementsAre("start", "data 5 2 ab", "data 5 2 cd", "data 5 2 ef", "stop 0"));
}

// A producer writes 10,000 blocks on one thread while the callback is attached from another
// after a random number of them: whatever the interleaving, the callback hears start once
// first, every byte once and in order, and stop once last.
TEST(ContentProviderTest, ProducerAndCallbackOnTwoThreads) {
  constexpr int kBlocks = 10000;
  for (unsigned seed = 1; seed <= 40; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    std::string expected;
    std::vector<std::string> blocks;
    for (int i = 0; i < kBlocks; ++i) {
      // Lengths run from 0 to 40 inclusive, so empty blocks are mixed in.
      std::string block(std::uniform_int_distribution<int>(0, 40)(random), '\0');
      for (char& c : block) c = static_cast<char>('a' + random() % 26);
      expected += block;
      blocks.push_back(std::move(block));
    }
    // The range includes 0, attach before any write, and kBlocks, after every write. In the
    // kBlocks case the attach can land on either side of the stream's release.
    const int attachAfter = std::uniform_int_distribution<int>(0, kBlocks)(random);

    auto [provider, stream] = TContentProvider::Create();
    auto callback = std::make_shared<test::RecordingCallback>();
    // The release increment pairs with the player's acquire load, so the player sees the count
    // only after the writes it counts.
    std::atomic<int> blocksWritten = 0;
    // The stream is moved in, so the producer holds the test's only reference, and its reset at
    // the end is the finish.
    std::thread producer([&, stream = std::move(stream)]() mutable {
      for (const std::string& block : blocks) {
        stream->Write(block.data(), static_cast<std::uint32_t>(block.size()));
        blocksWritten.fetch_add(1, std::memory_order_release);
      }
      stream.reset();
    });
    std::thread player([&, provider = provider] {
      while (blocksWritten.load(std::memory_order_acquire) < attachAfter) std::this_thread::yield();
      provider->SetCallback(callback);
    });
    producer.join();
    player.join();

    const std::vector<std::string>& events = callback->events;
    // ASSERT returns from the whole test, skipping the remaining seeds, but it guards front() and
    // back() below against an empty log.
    ASSERT_GE(events.size(), 2u);
    EXPECT_EQ(events.front(), "start");
    EXPECT_EQ(events.back(), "stop 0");
    EXPECT_EQ(std::count(events.begin(), events.end(), "start"), 1);
    EXPECT_EQ(std::count(events.begin(), events.end(), "stop 0"), 1);
    // expected is every block joined in order, so a lost, doubled or reordered byte anywhere fails
    // the seed.
    EXPECT_EQ(callback->received, expected);
  }
}

}  // namespace
