// The player control's forwards against a Flash object that records what it is asked, for
// every Flash generation the control tells apart and a few it does not.
#include "flashhost/flash_forwards.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

using flashhost::Error;
using flashhost::FlashForwards;
using flashhost::HResult;

// Answers every call with `result` (getters fill in a value first) and records it; FlashVersion
// gives `major` in bits 16 to 23 and is not recorded.
class RecordingFlash final : public flashhost::IFlashObjectAccess {
 public:
  // The major value is used only to build FlashVersion's answer. The negative case never builds an
  // attached object, because Attach skips nullptr.
  explicit RecordingFlash(int major) : major(major) {}

  int major;
  // Returned by every recorded call; tests set it to a failure code to make the object refuse
  // everything but the version query.
  HResult result = flashhost::kSOk;
  // Kept apart from result, so the version query can fail while the other calls would still
  // succeed.
  HResult versionResult = flashhost::kSOk;
  // Names of the accessors reached, in call order. FlashVersion is left out, so each row's
  // expectation lists only the forwarded call and not the version lookup done before it.
  std::vector<std::string> calls;

  // For major 10 this gives (10 << 16) | 0x1234 = 0x000A1234. The value is written even when
  // versionResult is a failure code.
  HResult FlashVersion(std::int32_t* version) override {
    *version = (major << 16) | 0x1234;
    return versionResult;
  }
  // Getters fill in their value before recording, so the value is written whether or not `result`
  // is a failure.
  HResult GetReadyState(std::int32_t* state) override {
    *state = 7;
    return Record("get ReadyState");
  }
  HResult GetTotalFrames(std::int32_t* frames) override {
    *frames = 7;
    return Record("get TotalFrames");
  }
  HResult GetPlaying(bool* playing) override {
    *playing = true;
    return Record("get Playing");
  }
  HResult PutPlaying(bool) override { return Record("put Playing"); }
  HResult GetQuality(std::int32_t* quality) override {
    *quality = 7;
    return Record("get Quality");
  }
  HResult PutQuality(std::int32_t) override { return Record("put Quality"); }
  HResult GetScaleMode(std::int32_t* mode) override {
    *mode = 7;
    return Record("get ScaleMode");
  }
  HResult PutScaleMode(std::int32_t) override { return Record("put ScaleMode"); }
  HResult GetAlignMode(std::int32_t* mode) override {
    *mode = 7;
    return Record("get AlignMode");
  }
  HResult PutAlignMode(std::int32_t) override { return Record("put AlignMode"); }
  HResult GetBackgroundColor(std::int32_t* color) override {
    *color = 7;
    return Record("get BackgroundColor");
  }
  HResult PutBackgroundColor(std::int32_t) override { return Record("put BackgroundColor"); }
  HResult GetLoop(bool* loop) override {
    *loop = true;
    return Record("get Loop");
  }
  HResult PutLoop(bool) override { return Record("put Loop"); }
  // String getters answer "from object", so a test can tell the object's answer apart from a value
  // set through the forwards.
  HResult GetMovie(std::string* movie) override {
    *movie = "from object";
    return Record("get Movie");
  }
  HResult PutMovie(const std::string&) override { return Record("put Movie"); }
  HResult GetFrameNum(std::int32_t* frame) override {
    *frame = 7;
    return Record("get FrameNum");
  }
  HResult PutFrameNum(std::int32_t) override { return Record("put FrameNum"); }
  HResult SetZoomRect(std::int32_t, std::int32_t, std::int32_t, std::int32_t) override {
    return Record("SetZoomRect");
  }
  HResult Zoom(std::int32_t) override { return Record("Zoom"); }
  HResult Pan(std::int32_t, std::int32_t, std::int32_t) override { return Record("Pan"); }
  HResult Play() override { return Record("Play"); }
  HResult Stop() override { return Record("Stop"); }
  HResult Back() override { return Record("Back"); }
  HResult Forward() override { return Record("Forward"); }
  HResult Rewind() override { return Record("Rewind"); }
  HResult StopPlay() override { return Record("StopPlay"); }
  HResult GotoFrame(std::int32_t) override { return Record("GotoFrame"); }
  HResult CurrentFrame(std::int32_t* frame) override {
    *frame = 7;
    return Record("CurrentFrame");
  }
  HResult IsPlaying(bool* playing) override {
    *playing = true;
    return Record("IsPlaying");
  }
  HResult PercentLoaded(std::int32_t* percent) override {
    *percent = 7;
    return Record("PercentLoaded");
  }
  HResult FrameLoaded(std::int32_t, bool* loaded) override {
    *loaded = true;
    return Record("FrameLoaded");
  }
  HResult GetWMode(std::string* mode) override {
    *mode = "from object";
    return Record("get WMode");
  }
  HResult PutWMode(const std::string&) override { return Record("put WMode"); }
  HResult GetSAlign(std::string* align) override {
    *align = "from object";
    return Record("get SAlign");
  }
  HResult PutSAlign(const std::string&) override { return Record("put SAlign"); }
  HResult GetMenu(bool* menu) override {
    *menu = true;
    return Record("get Menu");
  }
  HResult PutMenu(bool) override { return Record("put Menu"); }
  HResult GetBase(std::string* base) override {
    *base = "from object";
    return Record("get Base");
  }
  HResult PutBase(const std::string&) override { return Record("put Base"); }
  HResult GetScale(std::string* scale) override {
    *scale = "from object";
    return Record("get Scale");
  }
  HResult PutScale(const std::string&) override { return Record("put Scale"); }
  HResult GetDeviceFont(bool* deviceFont) override {
    *deviceFont = true;
    return Record("get DeviceFont");
  }
  HResult PutDeviceFont(bool) override { return Record("put DeviceFont"); }
  HResult GetEmbedMovie(bool* embed) override {
    *embed = true;
    return Record("get EmbedMovie");
  }
  HResult PutEmbedMovie(bool) override { return Record("put EmbedMovie"); }
  HResult GetBGColor(std::string* color) override {
    *color = "from object";
    return Record("get BGColor");
  }
  HResult PutBGColor(const std::string&) override { return Record("put BGColor"); }
  HResult GetQuality2(std::string* quality) override {
    *quality = "from object";
    return Record("get Quality2");
  }
  HResult PutQuality2(const std::string&) override { return Record("put Quality2"); }
  HResult LoadMovie(std::int32_t, const std::string&) override { return Record("LoadMovie"); }
  HResult TGotoFrame(const std::string&, std::int32_t) override { return Record("TGotoFrame"); }
  HResult TGotoLabel(const std::string&, const std::string&) override {
    return Record("TGotoLabel");
  }
  HResult TCurrentFrame(const std::string&, std::int32_t* frame) override {
    *frame = 7;
    return Record("TCurrentFrame");
  }
  HResult TCurrentLabel(const std::string&, std::string* label) override {
    *label = "from object";
    return Record("TCurrentLabel");
  }
  HResult TPlay(const std::string&) override { return Record("TPlay"); }
  HResult TStopPlay(const std::string&) override { return Record("TStopPlay"); }
  HResult SetVariable(const std::string&, const std::string&) override {
    return Record("SetVariable");
  }
  HResult GetVariable(const std::string&, std::string* value) override {
    *value = "from object";
    return Record("GetVariable");
  }
  HResult TSetProperty(const std::string&, std::int32_t, const std::string&) override {
    return Record("TSetProperty");
  }
  HResult TGetProperty(const std::string&, std::int32_t, std::string* value) override {
    *value = "from object";
    return Record("TGetProperty");
  }
  HResult TCallFrame(const std::string&, std::int32_t) override { return Record("TCallFrame"); }
  HResult TCallLabel(const std::string&, const std::string&) override {
    return Record("TCallLabel");
  }
  HResult TSetPropertyNum(const std::string&, std::int32_t, double) override {
    return Record("TSetPropertyNum");
  }
  // 2.5 is the value AnObjectsAnswersAndRefusals expects back from TGetPropertyAsNumber.
  HResult TGetPropertyNum(const std::string&, std::int32_t, double* value) override {
    *value = 2.5;
    return Record("TGetPropertyNum");
  }
  HResult TGetPropertyAsNumber(const std::string&, std::int32_t, double* value) override {
    *value = 2.5;
    return Record("TGetPropertyAsNumber");
  }
  // k73And74 is recorded as "@73", and any other slot as "@74". This is how the SWRemote rows
  // check which slot pair each Flash generation is asked through.
  HResult GetSWRemote(flashhost::SWRemoteSlots slots, std::string* remote) override {
    *remote = "from object";
    return Record(std::string("get SWRemote@") +
                  (slots == flashhost::SWRemoteSlots::k73And74 ? "73" : "74"));
  }
  HResult PutSWRemote(flashhost::SWRemoteSlots slots, const std::string&) override {
    return Record(std::string("put SWRemote@") +
                  (slots == flashhost::SWRemoteSlots::k73And74 ? "73" : "74"));
  }
  HResult GetStacking(std::string* stacking) override {
    *stacking = "from object";
    return Record("get Stacking");
  }
  HResult PutStacking(const std::string&) override { return Record("put Stacking"); }
  HResult GetFlashVars(std::string* vars) override {
    *vars = "from object";
    return Record("get FlashVars");
  }
  HResult PutFlashVars(const std::string&) override { return Record("put FlashVars"); }
  HResult GetAllowScriptAccess(std::string* access) override {
    *access = "from object";
    return Record("get AllowScriptAccess");
  }
  HResult PutAllowScriptAccess(const std::string&) override {
    return Record("put AllowScriptAccess");
  }
  HResult GetMovieData(std::string* data) override {
    *data = "from object";
    return Record("get MovieData");
  }
  HResult PutMovieData(const std::string&) override { return Record("put MovieData"); }
  HResult CallFunction(const std::string&, std::string* response) override {
    *response = "from object";
    return Record("CallFunction");
  }
  HResult SetReturnValue(const std::string&) override { return Record("SetReturnValue"); }

 private:
  // The call is recorded even when `result` is a failure, so a refused call still shows up in
  // `calls`.
  HResult Record(std::string call) {
    calls.push_back(std::move(call));
    return result;
  }
};

// The forwards over `flash`; over no object when it is nullptr.
void Attach(FlashForwards& forwards, RecordingFlash* flash) {
  // Without SetFlashObject the forwards has no object at all, which is the major -1 case in the
  // generation test.
  if (!flash) return;
  // The callback captures a raw pointer, so the RecordingFlash must outlive every forward made
  // through it. Each test declares it before the FlashForwards.
  forwards.SetFlashObject([flash](flashhost::IFlashObjectAccess** access) {
    *access = flash;
    return flashhost::kSOk;
  });
}

using Action = std::function<void(FlashForwards&)>;
// The call expected at each effective version; none at a version not listed.
using Expected = std::map<int, std::string>;

// Maps each listed version to the same call, e.g. At({7, 8}, "get FlashVars") gives {7: "get
// FlashVars", 8: "get FlashVars"}.
Expected At(std::set<int> versions, const std::string& call) {
  Expected expected;
  for (int version : versions) expected[version] = call;
  return expected;
}

// Covers first through 8 inclusive; From(3, x) gives versions 3 to 8, and a first above 8 gives an
// empty map.
Expected From(int first, const std::string& call) {
  Expected expected;
  for (int version = first; version <= 8; ++version) expected[version] = call;
  return expected;
}

// std::map::insert does not overwrite, so where both maps name a version, a's entry wins.
Expected Both(Expected a, const Expected& b) {
  a.insert(b.begin(), b.end());
  return a;
}

// name labels failure messages, action makes one call through the forwards, and expected gives,
// per effective version, the one accessor call that must be recorded.
struct Row {
  const char* name;
  Action action;
  Expected expected;
};

// Each property's getter and setter.
std::vector<Row> PropertyRows() {
  // Version 2 is in no set, so the rows expect a Flash 2 object to be asked nothing.
  const std::set<int> kAll{3, 4, 5, 6, 7, 8};
  std::vector<Row> rows;
  // Pushes two rows under the same name, the getter's and then the setter's, each with its own
  // expectation map.
  auto add = [&](const char* name, Action get, Action put, const Expected& getCall,
                 const Expected& putCall) {
    rows.push_back({name, std::move(get), getCall});
    rows.push_back({name, std::move(put), putCall});
  };
// #NAME turns Movie into "Movie", which prefixes to "get Movie" and "put Movie" to match Record's
// strings. Set##NAME pastes the setter's name. The getter is called as f.NAME().
#define VORN_PROPERTY(NAME, VALUE, VERSIONS)                                                   \
  add(                                                                                         \
      #NAME, [](FlashForwards& f) { f.NAME(); }, [](FlashForwards& f) { f.Set##NAME(VALUE); }, \
      At(VERSIONS, "get " #NAME), At(VERSIONS, "put " #NAME))
  VORN_PROPERTY(Movie, "m.swf", kAll);
  VORN_PROPERTY(FrameNum, 3, kAll);
  VORN_PROPERTY(Playing, true, kAll);
  VORN_PROPERTY(Quality, 1, kAll);
  VORN_PROPERTY(ScaleMode, 2, kAll);
  VORN_PROPERTY(AlignMode, 3, kAll);
  VORN_PROPERTY(BackgroundColor, 0x336699, kAll);
  VORN_PROPERTY(Loop, true, kAll);
  VORN_PROPERTY(WMode, "transparent", kAll);
  VORN_PROPERTY(SAlign, "TL", kAll);
  VORN_PROPERTY(Menu, true, kAll);
  VORN_PROPERTY(Base, "/games", kAll);
  VORN_PROPERTY(Scale, "noscale", kAll);
  VORN_PROPERTY(DeviceFont, true, kAll);
  VORN_PROPERTY(EmbedMovie, true, kAll);
  VORN_PROPERTY(BGColor, "#336699", kAll);
  VORN_PROPERTY(Quality2, "high", kAll);
  VORN_PROPERTY(Stacking, "below", std::set<int>{5});
  // The set is wrapped in parentheses because the comma in {7, 8} would otherwise split the
  // macro's arguments; {5} above has no comma and needs none.
  VORN_PROPERTY(FlashVars, "a=1", (std::set<int>{7, 8}));
  VORN_PROPERTY(AllowScriptAccess, "always", (std::set<int>{7, 8}));
  VORN_PROPERTY(MovieData, "data", (std::set<int>{7, 8}));
#undef VORN_PROPERTY
  // Versions 4 and 5 go through the 73 slot pair and 7 and 8 through the other, while 3 and 6
  // expect no call at all.
  add(
      "SWRemote", [](FlashForwards& f) { f.SWRemote(); },
      [](FlashForwards& f) { f.SetSWRemote("r"); },
      Both(At({4, 5}, "get SWRemote@73"), At({7, 8}, "get SWRemote@74")),
      Both(At({4, 5}, "put SWRemote@73"), At({7, 8}, "put SWRemote@74")));
  return rows;
}

// First versions: 3 for the playback and targeting methods, 4 for the variable and property ones,
// 7 for TGetPropertyAsNumber and 8 for CallFunction and SetReturnValue. ReadyState and TotalFrames
// are listed here but expect the accessor's "get" name.
std::vector<Row> MethodRows() {
  return {
      {"SetZoomRect", [](FlashForwards& f) { f.SetZoomRect(1, 2, 3, 4); }, From(3, "SetZoomRect")},
      {"Zoom", [](FlashForwards& f) { f.Zoom(50); }, From(3, "Zoom")},
      {"Pan", [](FlashForwards& f) { f.Pan(1, 2, 0); }, From(3, "Pan")},
      {"Play", [](FlashForwards& f) { f.Play(); }, From(3, "Play")},
      {"Stop", [](FlashForwards& f) { f.Stop(); }, From(3, "Stop")},
      {"Back", [](FlashForwards& f) { f.Back(); }, From(3, "Back")},
      {"Forward", [](FlashForwards& f) { f.Forward(); }, From(3, "Forward")},
      {"Rewind", [](FlashForwards& f) { f.Rewind(); }, From(3, "Rewind")},
      {"StopPlay", [](FlashForwards& f) { f.StopPlay(); }, From(3, "StopPlay")},
      {"GotoFrame", [](FlashForwards& f) { f.GotoFrame(2); }, From(3, "GotoFrame")},
      {"CurrentFrame", [](FlashForwards& f) { f.CurrentFrame(); }, From(3, "CurrentFrame")},
      {"IsPlaying", [](FlashForwards& f) { f.IsPlaying(); }, From(3, "IsPlaying")},
      {"PercentLoaded", [](FlashForwards& f) { f.PercentLoaded(); }, From(3, "PercentLoaded")},
      {"FrameLoaded", [](FlashForwards& f) { f.FrameLoaded(1); }, From(3, "FrameLoaded")},
      {"LoadMovie", [](FlashForwards& f) { f.LoadMovie(0, "m.swf"); }, From(3, "LoadMovie")},
      {"TGotoFrame", [](FlashForwards& f) { f.TGotoFrame("/", 1); }, From(3, "TGotoFrame")},
      {"TGotoLabel", [](FlashForwards& f) { f.TGotoLabel("/", "a"); }, From(3, "TGotoLabel")},
      {"TCurrentFrame", [](FlashForwards& f) { f.TCurrentFrame("/"); }, From(3, "TCurrentFrame")},
      {"TCurrentLabel", [](FlashForwards& f) { f.TCurrentLabel("/"); }, From(3, "TCurrentLabel")},
      {"TPlay", [](FlashForwards& f) { f.TPlay("/"); }, From(3, "TPlay")},
      {"TStopPlay", [](FlashForwards& f) { f.TStopPlay("/"); }, From(3, "TStopPlay")},
      {"SetVariable", [](FlashForwards& f) { f.SetVariable("a", "1"); }, From(4, "SetVariable")},
      {"GetVariable", [](FlashForwards& f) { f.GetVariable("a"); }, From(4, "GetVariable")},
      {"TSetProperty", [](FlashForwards& f) { f.TSetProperty("/", 1, "v"); },
       From(4, "TSetProperty")},
      {"TGetProperty", [](FlashForwards& f) { f.TGetProperty("/", 1); }, From(4, "TGetProperty")},
      {"TCallFrame", [](FlashForwards& f) { f.TCallFrame("/", 1); }, From(4, "TCallFrame")},
      {"TCallLabel", [](FlashForwards& f) { f.TCallLabel("/", "a"); }, From(4, "TCallLabel")},
      {"TSetPropertyNum", [](FlashForwards& f) { f.TSetPropertyNum("/", 1, 2.0); },
       From(4, "TSetPropertyNum")},
      {"TGetPropertyNum", [](FlashForwards& f) { f.TGetPropertyNum("/", 1); },
       From(4, "TGetPropertyNum")},
      {"TGetPropertyAsNumber", [](FlashForwards& f) { f.TGetPropertyAsNumber("/", 1); },
       From(7, "TGetPropertyAsNumber")},
      {"CallFunction", [](FlashForwards& f) { f.CallFunction("<invoke name=\"a\"/>"); },
       From(8, "CallFunction")},
      {"SetReturnValue", [](FlashForwards& f) { f.SetReturnValue("<null/>"); },
       From(8, "SetReturnValue")},
      {"ReadyState", [](FlashForwards& f) { f.ReadyState(); }, From(3, "get ReadyState")},
      {"TotalFrames", [](FlashForwards& f) { f.TotalFrames(); }, From(3, "get TotalFrames")},
  };
}

TEST(FlashForwardsTest, EachForwardReachesItsAccessorOnlyInItsGenerations) {
  std::vector<Row> rows = PropertyRows();
  // One list holds both tables, so every row is tried at every major version below.
  for (Row& row : MethodRows()) rows.push_back(std::move(row));
  // -1: no object at all. Above 8 the object speaks as Flash 8.
  for (int major : {-1, 2, 3, 4, 5, 6, 7, 8, 10}) {
    // 10 becomes 8. -1 stays -1, which no map contains, so with no object every row expects no
    // call.
    const int effective = std::min(major, 8);
    for (const Row& row : rows) {
      // A fresh object and fresh forwards per row keep `calls` to this row's single call, and let
      // no state from an earlier row carry over.
      RecordingFlash flash(major);
      FlashForwards forwards;
      Attach(forwards, major < 0 ? nullptr : &flash);
      row.action(forwards);
      const auto it = row.expected.find(effective);
      // Either no call or exactly the one listed. The comparison is against the whole vector, so a
      // second forwarded call also fails.
      const std::vector<std::string> expected =
          it == row.expected.end() ? std::vector<std::string>{} : std::vector{it->second};
      EXPECT_EQ(flash.calls, expected) << row.name << " with Flash " << major;
    }
  }
}

TEST(FlashForwardsTest, VersionsOfTheObject) {
  FlashForwards none;
  // With no object both versions read -1, while FlashVersion throws instead.
  EXPECT_EQ(none.GetMajorVersion(), -1);
  EXPECT_EQ(none.GetEffectiveVersion(), -1);
  EXPECT_THROW(none.FlashVersion(), Error);

  RecordingFlash flash10(10);
  FlashForwards forwards;
  Attach(forwards, &flash10);
  EXPECT_EQ(forwards.GetMajorVersion(), 10);
  EXPECT_EQ(forwards.GetEffectiveVersion(), 8);
  // FlashVersion passes the raw value through, while the major version is the bits 16 to 23 part
  // of it and the effective version caps it at 8.
  EXPECT_EQ(forwards.FlashVersion(), 0x000A1234);

  // An object that cannot tell its version: the version queries and the methods throw its
  // code, the properties fall back on their last value.
  flash10.versionResult = flashhost::kEUnexpected;
  // With the version query failing, this set is not forwarded: `calls` stays empty below, yet
  // Movie still returns the value.
  forwards.SetMovie("kept.swf");
  // Each action must throw an Error carrying the object's own code. ADD_FAILURE marks a missing
  // throw without leaving the loop, so both actions are always tried.
  for (const Action& call : std::vector<Action>{[](FlashForwards& f) { f.GetMajorVersion(); },
                                                [](FlashForwards& f) { f.Play(); }}) {
    try {
      call(forwards);
      ADD_FAILURE() << "no error";
    } catch (const Error& e) {
      EXPECT_EQ(e.code(), flashhost::kEUnexpected);
    }
  }
  EXPECT_EQ(forwards.Movie(), "kept.swf");
  // ReadyState answers 0 here rather than throwing like the methods above.
  EXPECT_EQ(forwards.ReadyState(), 0);
  // Empty, so neither the setter, the getters nor Play reached any accessor once the version was
  // unknown.
  EXPECT_TRUE(flash10.calls.empty());
}

TEST(FlashForwardsTest, WithoutAnObjectMethodsAreInertAndPropertiesKeepTheirValues) {
  FlashForwards forwards;
  // Without an object, methods return defaults (nothing, 0, an empty string) instead of throwing.
  // Properties start empty and afterwards return whatever was last set.
  EXPECT_NO_THROW(forwards.Play());
  EXPECT_EQ(forwards.CurrentFrame(), 0);
  EXPECT_EQ(forwards.CallFunction("<invoke name=\"a\"/>"), "");
  EXPECT_EQ(forwards.Movie(), "");
  forwards.SetMovie("a.swf");
  forwards.SetBackgroundColor(0x112233);
  forwards.SetMenu(true);
  EXPECT_EQ(forwards.Movie(), "a.swf");
  EXPECT_EQ(forwards.BackgroundColor(), 0x112233);
  EXPECT_TRUE(forwards.Menu());
}

TEST(FlashForwardsTest, AnObjectsAnswersAndRefusals) {
  RecordingFlash flash(8);
  FlashForwards forwards;
  Attach(forwards, &flash);
  // It answers: its values, not the ones set.
  forwards.SetMovie("set.swf");
  // The setter was forwarded, and the getter returns the object's own answer rather than the value
  // set.
  EXPECT_EQ(forwards.Movie(), "from object");
  EXPECT_EQ(forwards.CurrentFrame(), 7);
  EXPECT_EQ(forwards.TGetPropertyAsNumber("/", 1), 2.5);

  // It refuses: a set value is kept for the getter, which the object refuses too, and the
  // methods throw the object's own code, but for ReadyState and TotalFrames.
  flash.result = flashhost::kENotImpl;
  forwards.SetMovie("refused.swf");
  forwards.SetFlashVars("a=1");
  EXPECT_EQ(forwards.Movie(), "refused.swf");
  // FlashVars is forwarded at version 8, so both values come from the fallback kept when the
  // object refused the setter and the getter.
  EXPECT_EQ(forwards.FlashVars(), "a=1");
  try {
    forwards.CallFunction("<invoke name=\"a\"/>");
    ADD_FAILURE() << "no error";
  } catch (const Error& e) {
    EXPECT_EQ(e.code(), flashhost::kENotImpl);
    // The thrown Error carries the object's code, and its message names the method that failed.
    EXPECT_NE(e.message().find("CallFunction"), std::string::npos) << e.message();
  }
  // These two swallow the refusal, unlike the other methods.
  EXPECT_NO_THROW(forwards.ReadyState());
  EXPECT_NO_THROW(forwards.TotalFrames());
}

TEST(FlashForwardsTest, AnObjectWithoutTheInterface) {
  FlashForwards forwards;
  // The object is reachable but lacks the access interface. Properties fall back on their set
  // values, TotalFrames gives 0, and the version query throws kENoInterface.
  forwards.SetFlashObject([](flashhost::IFlashObjectAccess**) { return flashhost::kENoInterface; });
  forwards.SetQuality(2);
  EXPECT_EQ(forwards.Quality(), 2);
  EXPECT_EQ(forwards.TotalFrames(), 0);
  try {
    forwards.GetMajorVersion();
    ADD_FAILURE() << "no error";
  } catch (const Error& e) {
    EXPECT_EQ(e.code(), flashhost::kENoInterface);
  }
}

}  // namespace
