// The content manager: fake paths, movies from memory, and where the player's binds and file
// opens for them are answered.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "content_fakes.h"
#include "flashhost/tcontentmanager.h"

namespace {

using flashhost::TContentManager;
using testing::ElementsAre;
using testing::IsEmpty;

// The marker and the movie's file name from which every fake memory path is built.
const std::string kMarker(flashhost::kMemoryPathMarker);
const std::string kMovie(flashhost::kMemoryMovieFileName);

// The first path is spelled out in full, so a change to kMemoryPathMarker or kMemoryMovieFileName
// fails here. Each manager numbers its paths 1, 2, and so on in call order.
TEST(MemoryPathTest, NumbersCountFromOneInTheFixedFormat) {
  // The function gives the current folder, which is used when a control has no base; it is empty
  // here because no resource is asked for.
  TContentManager manager([] { return std::string(); });
  EXPECT_EQ(manager.NewMemoryPath(),
            "Z:\\FromMemory\\46A10F369771449587DE913EFC0A258C\\1\\"
            "E4ED7C01D28A43418DBF2CB92CC35E56.swf");
  EXPECT_EQ(manager.NewMemoryPath(), "Z:\\FromMemory\\" + kMarker + "\\2\\" + kMovie);
}

TEST(MemoryPathTest, Parse) {
  struct Case {
    std::string path;
    bool fake;
    std::int32_t number = 0;
    std::string rest = {};
  };
  // The marker may sit anywhere in the path. One character after it is skipped; then only plain
  // decimal digits that fit in int32 count as a number (007 gives 7, 2147483648 fails). A
  // separator must follow, and the rest has its backslashes turned into slashes.
  const Case cases[] = {
      {"Z:\\FromMemory\\" + kMarker + "\\7\\" + kMovie, true, 7, kMovie},
      {"file:///Z:/FromMemory/" + kMarker + "/7/images/a.png", true, 7, "images/a.png"},
      {"anything at all" + kMarker + "/12/a\\b/c", true, 12, "a/b/c"},
      {kMarker + "X3/a", true, 3, "a"},  // the character after the marker is skipped, whatever
      {kMarker + "/3/", true, 3, ""},
      {kMarker + "/007/a", true, 7, "a"},
      {kMarker + "/2147483647/a", true, 2147483647, "a"},
      {kMarker + "/2147483648/a", false},  // does not fit
      {kMarker + "/-1/a", false},
      {kMarker + "/+1/a", false},
      {kMarker + "/ 1/a", false},
      {kMarker + "/0x1/a", false},
      {kMarker + "/1a/a", false},
      {kMarker + "//a", false},
      {kMarker + "/7", false},
      {kMarker + "/", false},
      {kMarker, false},
      {"Z:\\FromMemory\\" + kMarker.substr(0, 31) + "\\1\\" + kMovie, false},
      {std::string(flashhost::kPlaceholderUrl), false},
      {"http://example.com/a.swf", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    // The outputs start at odd values and are checked only when parsing succeeds.
    std::int32_t number = -5;
    std::string rest = "untouched";
    ASSERT_EQ(TContentManager::ParseMemoryPath(c.path, &number, &rest), c.fake);
    if (!c.fake) continue;
    EXPECT_EQ(number, c.number);
    EXPECT_EQ(rest, c.rest);
  }
}

TEST(MemoryPathTest, IsSameContent) {
  const std::string back = "Z:\\FromMemory\\" + kMarker + "\\1\\" + kMovie;
  struct Case {
    std::string a, b;
    bool same;
  };
  // Two fake paths match when their numbers are equal (01 equals 1) and their rests match once
  // separators are made alike, while the case of the movie name still counts. Other paths must
  // match as text, so a changed separator or drive letter case makes them differ. Each case is
  // checked both ways round.
  const Case cases[] = {
      {back, "Z:/FromMemory/" + kMarker + "/1/" + kMovie, true},
      {back, "file:///Z:/FromMemory/" + kMarker + "/1/" + kMovie, true},
      {back, "Z:\\FromMemory\\" + kMarker + "\\01\\" + kMovie, true},
      {back, "Z:\\FromMemory\\" + kMarker + "\\2\\" + kMovie, false},
      {back, "Z:\\FromMemory\\" + kMarker + "\\1\\e4ed7c01d28a43418dbf2cb92cc35e56.swf", false},
      {back, std::string(flashhost::kPlaceholderUrl), false},
      {"C:\\a.swf", "C:\\a.swf", true},
      {"C:\\a.swf", "C:/a.swf", false},
      {"C:\\a.swf", "c:\\a.swf", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TContentManager::IsSameContent(c.a, c.b), c.same) << c.a << " / " << c.b;
    EXPECT_EQ(TContentManager::IsSameContent(c.b, c.a), c.same) << c.b << " / " << c.a;
  }
}

class ContentManagerTest : public testing::Test {
 protected:
  static std::string Url(int number, const std::string& rest) {
    return "file:///Z:/FromMemory/" + kMarker + "/" + std::to_string(number) + "/" + rest;
  }

  flashhost::HResult Bind(const std::string& url) {
    return m_manager.BindContent(m_binding, m_callback, url);
  }

  // C:\current is the current folder that resource binds and file opens fall back to when a
  // control's base is empty.
  TContentManager m_manager{[] { return std::string("C:\\current"); }};
  test::FakeControl m_control;
  test::FakeBinding m_binding;
  std::shared_ptr<test::RecordingCallback> m_callback = std::make_shared<test::RecordingCallback>();
};

// Each movie stream first loads the placeholder, then its own fake path; layered streams use
// LoadMovie with their layer. Numbers run across controls in creation order, and FindControl maps
// each number back to its control.
TEST_F(ContentManagerTest, MovieStreamLoadsThePlaceholderThenItsPath) {
  test::FakeControl layered;
  auto movie = m_manager.CreateMovieStream(m_control, false, 0);
  auto layer = m_manager.CreateMovieStream(layered, true, 3);
  const std::string placeholder(flashhost::kPlaceholderUrl);
  EXPECT_THAT(m_control.calls,
              ElementsAre("PutMovie " + placeholder,
                          "PutMovie Z:\\FromMemory\\" + kMarker + "\\1\\" + kMovie));
  EXPECT_THAT(layered.calls,
              ElementsAre("LoadMovie 3 " + placeholder,
                          "LoadMovie 3 Z:\\FromMemory\\" + kMarker + "\\2\\" + kMovie));
  EXPECT_EQ(m_manager.FindControl(1), &m_control);
  EXPECT_EQ(m_manager.FindControl(2), &layered);
}

TEST_F(ContentManagerTest, MovieWrittenBeforeTheRequestComesInOnePiece) {
  auto movie = m_manager.CreateMovieStream(m_control, false, 0);
  test::WriteText(*movie, "FWS");
  test::WriteText(*movie, "body");
  EXPECT_EQ(Bind(Url(1, kMovie)), flashhost::kMkSAsynchronous);
  // Bytes written before the request arrive in one data line, whose size of 7 is 3 + 4; stop waits
  // until the stream is released.
  EXPECT_THAT(m_callback->events, ElementsAre("start", "data 5 7 FWSbody"));
  movie.reset();
  EXPECT_THAT(m_callback->events, ElementsAre("start", "data 5 7 FWSbody", "stop 0"));
  // The manager answers the fake path itself, so the system bind is never asked.
  EXPECT_THAT(m_binding.urls, IsEmpty());
}

TEST_F(ContentManagerTest, MovieWrittenAfterTheRequestIsStreamed) {
  auto movie = m_manager.CreateMovieStream(m_control, false, 0);
  EXPECT_EQ(Bind("Z:\\FromMemory\\" + kMarker + "\\1\\" + kMovie), flashhost::kMkSAsynchronous);
  test::WriteText(*movie, "FWS");
  test::WriteText(*movie, "body");
  movie.reset();
  // After the request, each Write becomes its own data line, sized by that write.
  EXPECT_THAT(m_callback->events, ElementsAre("start", "data 5 3 FWS", "data 5 4 body", "stop 0"));
}

TEST_F(ContentManagerTest, PendingMovieIsHandedOutOnce) {
  auto movie = m_manager.CreateMovieStream(m_control, false, 0);
  test::WriteText(*movie, "FWS");
  movie.reset();
  EXPECT_EQ(Bind(std::string(flashhost::kPlaceholderUrl)), flashhost::kMkSAsynchronous);
  EXPECT_THAT(m_binding.urls, ElementsAre(std::string(flashhost::kPlaceholderUrl)))
      << "the placeholder is any other URL";
  // The movie's bytes outlive the released stream: the first bind of its path still gets them,
  // followed by stop.
  ASSERT_EQ(Bind(Url(1, kMovie)), flashhost::kMkSAsynchronous);
  EXPECT_THAT(m_callback->events, ElementsAre("start", "data 5 3 FWS", "stop 0"));

  // The second request is a resource of the control like any other.
  auto second = std::make_shared<test::RecordingCallback>();
  m_binding.result = flashhost::kEFail;
  // With the movie already taken, this path is put to the control as a resource named by the
  // movie's file name. No event answers, the system bind fails with kEFail, and the manager
  // reports kMkENoStorage.
  EXPECT_EQ(m_manager.BindContent(m_binding, second, Url(1, kMovie)), flashhost::kMkENoStorage);
  EXPECT_THAT(m_control.calls, testing::Contains("OnLoadExternalResourceEx " + kMovie));
  EXPECT_THAT(second->events, IsEmpty());
}

TEST_F(ContentManagerTest, EachControlHearsItsOwnRequests) {
  test::FakeControl other;
  auto first = m_manager.CreateMovieStream(m_control, false, 0);
  auto second = m_manager.CreateMovieStream(other, false, 0);
  // The number in each URL picks the control whose events are asked.
  Bind(Url(1, "a.png"));
  Bind(Url(2, "b.png"));
  EXPECT_THAT(m_control.calls, testing::Contains("OnLoadExternalResourceEx a.png"));
  EXPECT_THAT(m_control.calls, testing::Not(testing::Contains("OnLoadExternalResourceEx b.png")));
  EXPECT_THAT(other.calls, testing::Contains("OnLoadExternalResourceEx b.png"));
  EXPECT_THAT(other.calls, testing::Not(testing::Contains("OnLoadExternalResourceEx a.png")));
}

// A request for a resource under a movie's fake path that the control's events answer: what
// the player hears, and that the system is not asked.
TEST_F(ContentManagerTest, ResourcesFromTheControlsEvents) {
  using Stream = std::unique_ptr<flashhost::TContentProviderStream>;
  const auto takeAndWrite = [](const std::string&, Stream* stream, bool* handled) {
    *handled = true;
    test::WriteText(**stream, "ex");
  };
  const auto writeOnly = [](const std::string&, Stream* stream, bool*) {
    test::WriteText(**stream, "ex");
  };
  // Takes the request but releases the stream unwritten, which the player hears only as "finished
  // empty".
  const auto takeAndRelease = [](const std::string&, Stream* stream, bool* handled) {
    *handled = true;
    stream->reset();
  };
  // Answers with the URL's own text, so the data line shows which name the control was asked for.
  const auto answer = [](const std::string& url, std::vector<std::uint8_t>* bytes) {
    bytes->assign(url.begin(), url.end());
  };
  struct Case {
    std::string rest;
    test::FakeControl::ExHandler onLoadEx;
    test::FakeControl::Handler onLoad;
    std::vector<std::string> events;
  };
  // With no Ex handler, that event returns kSFalse and the plain event's bytes are used. A leading
  // slash is dropped before either event is asked, so "/img/a.png" yields 9 bytes.
  const Case cases[] = {
      {"a.png", takeAndWrite, answer, {"start", "data 5 2 ex", "stop 0"}},
      {"a.png", writeOnly, nullptr, {"start", "data 5 2 ex", "stop 0"}},
      {"a.png", takeAndRelease, answer, {"finished empty"}},
      {"img/a.png", nullptr, answer, {"start", "data 5 9 img/a.png", "stop 0"}},
      {"/img/a.png", nullptr, answer, {"start", "data 5 9 img/a.png", "stop 0"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "case " << (&c - cases));
    TContentManager manager([] { return std::string(); });
    test::FakeControl control;
    control.onLoadEx = c.onLoadEx;
    control.onLoad = c.onLoad;
    auto movie = manager.CreateMovieStream(control, false, 0);
    // Takes the pending movie out of the manager; a non-null result shows that number 1 belongs to
    // this control.
    ASSERT_NE(manager.TakeProvider(Url(1, kMovie)), nullptr);
    auto callback = std::make_shared<test::RecordingCallback>();

    EXPECT_EQ(manager.BindContent(m_binding, callback, Url(1, c.rest)),
              flashhost::kMkSAsynchronous);
    EXPECT_EQ(callback->events, c.events);
    const std::string asked = c.rest.starts_with('/') ? c.rest.substr(1) : c.rest;
    // Index 2, because the first two calls are the placeholder and fake-path PutMovie calls.
    EXPECT_EQ(control.calls.at(2), "OnLoadExternalResourceEx " + asked);
  }
  EXPECT_THAT(m_binding.urls, IsEmpty());
}

// A request for a resource that no event answers: the system binds it from the control's base,
// and the player hears only from the system.
TEST_F(ContentManagerTest, ResourcesFromTheBaseFolder) {
  struct Case {
    std::string rest;
    std::string base;
    flashhost::HResult bound;
    flashhost::HResult result;
    std::string boundUrl;
  };
  const flashhost::HResult async = flashhost::kMkSAsynchronous;
  // The bound URL is the base (or the current folder when the base is empty), then "/", then the
  // rest as given, so a leading slash stays doubled here. Asynchronous and immediate results pass
  // through, and a failed bind becomes kMkENoStorage.
  const Case cases[] = {
      {"img/a.png", "C:\\games", async, async, "C:\\games/img/a.png"},
      {"img/a.png", "C:\\games", flashhost::kSOk, flashhost::kSOk, "C:\\games/img/a.png"},
      {"img/a.png", "", async, async, "C:\\current/img/a.png"},
      {"/a.png", "C:\\games", async, async, "C:\\games//a.png"},
      {"img/a.png", "C:\\games", flashhost::kEFail, flashhost::kMkENoStorage,
       "C:\\games/img/a.png"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rest + " from " + c.base);
    TContentManager manager([] { return std::string("C:\\current"); });
    test::FakeControl control;
    control.base = c.base;
    // The plain event answers with no bytes and no Ex handler is set, which the manager treats as
    // unanswered and passes to the system.
    control.onLoad = [](const std::string&, std::vector<std::uint8_t>*) {};
    auto movie = manager.CreateMovieStream(control, false, 0);
    test::FakeBinding binding;
    binding.result = c.bound;
    auto callback = std::make_shared<test::RecordingCallback>();

    EXPECT_EQ(manager.BindContent(binding, callback, Url(1, c.rest)), c.result);
    EXPECT_THAT(binding.urls, ElementsAre(c.boundUrl));
    EXPECT_THAT(callback->events, IsEmpty());
  }
}

TEST_F(ContentManagerTest, TakenOverResourceCompletesWhenItsStreamIsReleased) {
  std::unique_ptr<flashhost::TContentProviderStream> kept;
  m_control.onLoadEx = [&kept](const std::string&,
                               std::unique_ptr<flashhost::TContentProviderStream>* stream,
                               bool* handled) {
    *handled = true;
    // Moving the stream out keeps the request open after the event returns.
    kept = std::move(*stream);
  };
  auto movie = m_manager.CreateMovieStream(m_control, false, 0);
  EXPECT_EQ(Bind(Url(1, "later.png")), flashhost::kMkSAsynchronous);
  // Nothing is heard until the kept stream is written; start comes with the first data, and stop
  // comes when the stream is released.
  EXPECT_THAT(m_callback->events, IsEmpty());
  test::WriteText(*kept, "late");
  EXPECT_THAT(m_callback->events, ElementsAre("start", "data 5 4 late"));
  kept.reset();
  EXPECT_THAT(m_callback->events, ElementsAre("start", "data 5 4 late", "stop 0"));
  EXPECT_THAT(m_binding.urls, IsEmpty());
}

TEST_F(ContentManagerTest, RequestsOfADestroyedControlFail) {
  test::FakeControl other;
  auto first = m_manager.CreateMovieStream(m_control, false, 0);
  auto second = m_manager.CreateMovieStream(m_control, false, 0);
  auto others = m_manager.CreateMovieStream(other, false, 0);
  // Removing a control forgets every number it had (1 and 2) and drops their pending movies, while
  // the other control's number 3 stays.
  m_manager.UnregisterControl(&m_control);
  EXPECT_EQ(m_manager.FindControl(1), nullptr);
  EXPECT_EQ(m_manager.FindControl(2), nullptr);
  EXPECT_EQ(m_manager.TakeProvider(Url(1, kMovie)), nullptr) << "its movies are not kept";
  EXPECT_NE(m_manager.TakeProvider(Url(3, kMovie)), nullptr) << "another control's are";
  // A request for a removed control's number fails with kEFail and is not passed to the system
  // bind.
  EXPECT_EQ(Bind(Url(2, kMovie)), flashhost::kEFail);
  EXPECT_THAT(m_binding.urls, IsEmpty());
  EXPECT_THAT(m_callback->events, IsEmpty());
}

// URLs that are not fake paths go straight to the system bind. Asynchronous and immediate results
// are returned as they are, and a failure becomes kMkENoStorage.
TEST_F(ContentManagerTest, OtherUrlsGoToTheSystem) {
  EXPECT_EQ(Bind("http://example.com/a.swf"), flashhost::kMkSAsynchronous);
  m_binding.result = flashhost::kSOk;
  EXPECT_EQ(Bind("C:\\a.swf"), flashhost::kSOk) << "bound at once: the object is the player's";
  m_binding.result = flashhost::kEFail;
  EXPECT_EQ(Bind("C:\\b.swf"), flashhost::kMkENoStorage);
  EXPECT_THAT(m_binding.urls, ElementsAre("http://example.com/a.swf", "C:\\a.swf", "C:\\b.swf"));
  EXPECT_THAT(m_callback->events, IsEmpty());
}

TEST_F(ContentManagerTest, LoadMovieFromStream) {
  const std::string bytes = "FWS movie";
  flashhost::MemoryByteStream source(
      {reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()});
  std::uint8_t first[3];
  ASSERT_EQ(source.Read(first), 3u) << "read from its first byte whatever was read before";
  ASSERT_TRUE(m_manager.LoadMovieFromStream(m_control, true, 0, source));
  // The two calls are the placeholder and the fake path, as for any movie stream.
  EXPECT_EQ(m_control.calls.size(), 2u);
  EXPECT_EQ(Bind(Url(1, kMovie)), flashhost::kMkSAsynchronous);
  // All 9 bytes arrive in one data line followed by stop, since the source was read whole before
  // the bind.
  EXPECT_THAT(m_callback->events, ElementsAre("start", "data 5 9 FWS movie", "stop 0"));
}

TEST_F(ContentManagerTest, UnreadableMovieLeavesTheControlAlone) {
  class Unreadable : public flashhost::ByteStream {
   public:
    std::optional<std::uint64_t> Size(flashhost::Error* error) override {
      flashhost::Error::Set(error, "disk gone");
      return std::nullopt;
    }
    bool Rewind(flashhost::Error*) override { return true; }
    std::optional<std::size_t> Read(std::span<std::uint8_t>, flashhost::Error*) override {
      return std::nullopt;
    }
  } source;
  flashhost::Error error;
  // A failing Size stops the load before anything else: false is returned with the stream's
  // message in `error`.
  EXPECT_FALSE(m_manager.LoadMovieFromStream(m_control, false, 0, source, &error));
  EXPECT_THAT(error.message(), testing::HasSubstr("disk gone"));
  EXPECT_THAT(m_control.calls, IsEmpty());
  // A movie that cannot be read makes no call to the control and takes no number.
  EXPECT_EQ(m_manager.FindControl(1), nullptr);
}

TEST_F(ContentManagerTest, FileOpens) {
  struct Case {
    std::string fileName;
    std::string base;
    std::string existing;  // the one file that opens, if any
    std::vector<std::string> opens;
  };
  const std::string fake = "Z:\\FromMemory\\" + kMarker + "\\1\\";
  // For a fake path whose number names a control, the hook first tries the control's base (or the
  // current folder when the base is empty) joined to the rest, with every slash made a backslash.
  // It then falls back to opening the name as passed. An unknown number, or any other path, is
  // only opened as passed.
  const Case cases[] = {
      {fake + "img/a.png", "C:/games", "C:\\games\\img\\a.png", {"C:\\games\\img\\a.png"}},
      {"Z:/FromMemory/" + kMarker + "/1/a.png", "", "C:\\current\\a.png", {"C:\\current\\a.png"}},
      {fake + "missing.png", "C:\\games", "", {"C:\\games\\missing.png", "(as passed)"}},
      {"Z:\\FromMemory\\" + kMarker + "\\2\\a.png", "C:\\games", "", {"(as passed)"}},
      {"C:\\games\\a.png", "C:\\games", "C:\\games\\a.png", {"(as passed)"}},
  };
  // Only number 1 is registered, so the case with number 2 has no control.
  auto movie = m_manager.CreateMovieStream(m_control, false, 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fileName);
    m_control.base = c.base;
    test::FakeFileOpen open;
    open.existing = {c.existing};
    open.passedName = c.fileName;
    // The hook returns the handle of whichever open succeeded, or kInvalidFileHandle.
    EXPECT_EQ(m_manager.CreateFileHook(c.fileName, open),
              c.existing.empty() ? flashhost::kInvalidFileHandle : test::FakeFileOpen::kOpened);
    EXPECT_EQ(open.opens, c.opens);
  }
}

}  // namespace
