/*
 * Tests the wrapper that hooks a FakeFlashObject's input filter and flash-call handler, and
 * unhooks them when it is destroyed. Input passes through the filter, which returns true to keep a
 * message back from the object and turns mouse input into the wrapper's notifications.
 * CallFunction reads the host's invoke XML once and hands the object the resulting values. Replies
 * come back through the done callback only when the object completes, encoded as invoke nodes. An
 * unreadable or throwing call answers empty at once, and a trace, when given, logs both directions
 * before either side handles them.
 */
#include "bridge/tshockwaveflashex.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "bridge/invoke/invoke_request.h"
#include "bridge/protocol_trace.h"
#include "common/log.h"
#include "fake_flash_object.h"
#include "files.h"
#include "qstring_printer.h"

namespace bridge {
namespace {

using flash::InputMessage;
using Type = InputMessage::Type;
using Button = InputMessage::Button;
using test::FakeFlashObject;

// The button is None and the modifiers and position are zero, so only the type and key matter.
InputMessage Key(Type type, int key) { return {type, Button::None, key, 0, 0, 0}; }

// Modifiers are a bit set of InputMessage flags.
InputMessage Mouse(Type type, Button button, std::uint8_t modifiers = 0, int x = 0, int y = 0) {
  return {type, button, 0, modifiers, x, y};
}

// Records every notification in the order it fired.
class Recorder {
 public:
  // Every handler captures this, so the recorder must outlive any input pushed through the
  // wrapper.
  explicit Recorder(TShockwaveFlashEx& flash) {
    // Every button other than Left is recorded as "other".
    auto button = [](Button b) { return b == Button::Left ? std::string("left") : "other"; };
    flash.OnMouseDown = [this, button](Button b, std::uint8_t shift, int x, int y) {
      events.push_back("down " + button(b) + Where(shift, x, y));
    };
    flash.OnMouseUp = [this, button](Button b, std::uint8_t shift, int x, int y) {
      events.push_back("up " + button(b) + Where(shift, x, y));
    };
    flash.OnMouseMove = [this](std::uint8_t shift, int x, int y) {
      events.push_back("move" + Where(shift, x, y));
    };
    flash.OnClick = [this] { events.push_back("click"); };
    flash.OnRightClick = [this] { events.push_back("rightclick"); };
  }
  std::vector<std::string> events;

 private:
  // For example, shift 3 at 5,6 gives " 3 5,6".
  static std::string Where(std::uint8_t shift, int x, int y) {
    return " " + std::to_string(shift) + " " + std::to_string(x) + "," + std::to_string(y);
  }
};

// kept holds PushInput's result for each message in turn, where true means the filter held the
// message back. events lists the notifications expected, in order.
struct FilterCase {
  const char* name;
  bool lock;
  std::vector<InputMessage> messages;
  std::vector<bool> kept;
  std::vector<std::string> events;
};

TEST(TShockwaveFlashExFilter, Table) {
  // kShift | kControl, which the expected events print as 3.
  constexpr std::uint8_t kShiftCtrl = InputMessage::kShift | InputMessage::kControl;
  // A click follows an up only when a left press came since the last left up, and a middle press
  // does not count as one. A right press is reported at once, and the wheel fires nothing.
  const FilterCase cases[] = {
      {"shift and menu keys are kept, other keys pass",
       false,
       {Key(Type::KeyDown, Qt::Key_Shift), Key(Type::KeyDown, Qt::Key_Menu),
        Key(Type::KeyUp, Qt::Key_Shift), Key(Type::KeyDown, Qt::Key_A),
        Key(Type::KeyDown, Qt::Key_Control)},
       {true, true, false, false, false},
       {}},
      {"right press is kept and reported once, its release passes",
       false,
       {Mouse(Type::ButtonDown, Button::Right), Mouse(Type::ButtonUp, Button::Right)},
       {true, false},
       {"rightclick"}},
      {"left press and release make a click after down and up",
       false,
       {Mouse(Type::MouseMove, Button::None, kShiftCtrl, 5, 6),
        Mouse(Type::ButtonDown, Button::Left, InputMessage::kShift, 10, 20),
        Mouse(Type::ButtonUp, Button::Left, 0, 11, 21), Mouse(Type::Wheel, Button::None)},
       {false, false, false, false},
       {"move 3 5,6", "down left 1 10,20", "up left 0 11,21", "click"}},
      {"a release without a new left press is no click",
       false,
       {Mouse(Type::ButtonUp, Button::Left), Mouse(Type::ButtonDown, Button::Left),
        Mouse(Type::ButtonUp, Button::Left), Mouse(Type::ButtonDown, Button::Middle),
        Mouse(Type::ButtonUp, Button::Left)},
       {false, false, false, false, false},
       {"up left 0 0,0", "down left 0 0,0", "up left 0 0,0", "click", "up left 0 0,0"}},
      {"lock keeps left down, up, double click and right up; notifications still fire",
       true,
       {Mouse(Type::ButtonDown, Button::Left), Mouse(Type::ButtonUp, Button::Left),
        Mouse(Type::DoubleClick, Button::Left), Mouse(Type::ButtonUp, Button::Right),
        Mouse(Type::ButtonDown, Button::Right), Mouse(Type::MouseMove, Button::None),
        Mouse(Type::Wheel, Button::None), Mouse(Type::ButtonDown, Button::Middle),
        Mouse(Type::DoubleClick, Button::Right), Key(Type::KeyDown, Qt::Key_A)},
       {true, true, true, true, true, false, false, false, false, false},
       {"down left 0 0,0", "up left 0 0,0", "click", "rightclick", "move 0 0,0"}},
  };
  for (const FilterCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh object and wrapper for each case, so the state of one case's clicks never reaches
    // the next.
    FakeFlashObject object;
    TShockwaveFlashEx flash(object);
    Recorder recorder(flash);
    // Set after construction, since the filter reads it for each message.
    flash.LockMouseClick = c.lock;
    std::vector<bool> kept;
    for (const InputMessage& m : c.messages) kept.push_back(object.PushInput(m));
    EXPECT_EQ(kept, c.kept);
    EXPECT_EQ(recorder.events, c.events);
  }
}

// With no handlers set, the filter still decides what to keep, and a call from the movie with no
// OnFlashCall must not fail.
TEST(TShockwaveFlashExFilter, UnsetHandlersAreSkipped) {
  FakeFlashObject object;
  TShockwaveFlashEx flash(object);
  EXPECT_TRUE(object.PushInput(Mouse(Type::ButtonDown, Button::Right)));
  EXPECT_FALSE(object.PushInput(Mouse(Type::ButtonDown, Button::Left)));
  EXPECT_FALSE(object.PushInput(Mouse(Type::ButtonUp, Button::Left)));
  EXPECT_FALSE(object.PushInput(Mouse(Type::MouseMove, Button::None)));
  object.PushFlashCall(InvokeCall{"a", {}});
}

TEST(TShockwaveFlashEx, UninstallsItselfWhenDestroyed) {
  FakeFlashObject object;
  { TShockwaveFlashEx flash(object); }
  // Both hooks are cleared, so the object can no longer call into a wrapper that is gone.
  EXPECT_FALSE(object.flash_call);
  EXPECT_FALSE(object.input_filter);
}

// Unlike an unreadable request, an empty one gets no reply at all.
TEST(TShockwaveFlashExCall, EmptyRequestNeverReachesTheObject) {
  FakeFlashObject object;
  TShockwaveFlashEx flash(object);
  bool answered = false;
  flash.CallFunction("", [&](const QString&) { answered = true; });
  EXPECT_TRUE(object.requests.empty());
  EXPECT_FALSE(answered);
}

// The host's requests are read here, once; the object gets the values and answers with one.
TEST(TShockwaveFlashExCall, RequestsReachTheObjectAsValuesAndRepliesComeBackAsNodes) {
  FakeFlashObject object;
  TShockwaveFlashEx flash(object);
  std::vector<QString> replies;
  auto record = [&](const QString& reply) { replies.push_back(reply); };

  flash.CallFunction(BuildInvokeRequest("setOptions", "<data a=\"1\">R&D &amp;</data>\r\n"),
                     record);
  flash.CallFunction(
      "<invoke name=\"b\"><arguments><number>1.5</number><null/></arguments></invoke>", record);
  flash.CallFunction("<invoke name=\"c\"/>", record);
  // Each request the object received is compared with EncodeInvoke of the values it should have
  // read, including the text's CR LF.
  const std::vector<InvokeCall> received = {
      {"setOptions", {"<data a=\"1\">R&D &</data>\r\n"}}, {"b", {1.5, nullptr}}, {"c", {}}};
  ASSERT_EQ(object.requests.size(), received.size());
  for (size_t i = 0; i < received.size(); ++i)
    EXPECT_EQ(object.requests[i], EncodeInvoke(received[i]));
  EXPECT_TRUE(replies.empty()) << "replies arrive only when the object completes";

  // Completions answer the calls in the order they were made. An array's elements become numbered
  // properties, a missing value gives an empty reply, and true gives <true/>.
  object.Complete(InvokeValue(InvokeValue::Array{"x", InvokeValue()}));
  object.Complete(std::nullopt);
  object.Complete(InvokeValue(true));
  EXPECT_EQ(replies, (std::vector<QString>{"<array><property id=\"0\"><string>x</string></property>"
                                           "<property id=\"1\"><undefined/></property></array>",
                                           "", "<true/>"}));
}

// The sink lambda captures nothing, so it collects its lines here.
std::vector<QString> g_logged;

TEST(TShockwaveFlashExCall, ARequestThatDoesNotReadFailsAtOnceWithALogLine) {
  FakeFlashObject object;
  TShockwaveFlashEx flash(object);
  std::vector<QString> replies;
  // The sink stays set only for this call and is cleared right after, so no other test's log
  // reaches g_logged.
  vorn::SetLogSink([](vorn::LogLevel, const char* channel, const QString& message) {
    g_logged.push_back(QString::fromLatin1(channel) + ": " + message);
  });
  flash.CallFunction("<invoke name=\"a\"><arguments><string>x</arguments></invoke>",
                     [&](const QString& r) { replies.push_back(r); });
  vorn::SetLogSink(nullptr);
  EXPECT_TRUE(object.requests.empty());
  // The reply comes once and empty, and the object is never called.
  EXPECT_EQ(replies, std::vector<QString>{""});
  EXPECT_EQ(g_logged, std::vector<QString>{"bridge: dropped a call into the movie that does not "
                                           "read: unterminated <string> at position 28"});
}

TEST(TShockwaveFlashExCall, ThrowingObjectGivesEmptyReplyWithoutThrowing) {
  FakeFlashObject object;
  TShockwaveFlashEx flash(object);
  // The fake throws from its call, and the wrapper must catch it and answer empty.
  object.throw_on_call = true;
  std::vector<QString> replies;
  EXPECT_NO_THROW(
      flash.CallFunction("<invoke name=\"a\"/>", [&](const QString& r) { replies.push_back(r); }));
  EXPECT_EQ(replies, std::vector<QString>{""});
}

TEST(TShockwaveFlashExCall, ReplyArrivingAfterTheWrapperIsGoneStillReachesDone) {
  FakeFlashObject object;
  QString reply;
  {
    TShockwaveFlashEx flash(object);
    // The done callback must live on after the wrapper, since the object may complete later.
    flash.CallFunction("<invoke name=\"a\"/>", [&](const QString& r) { reply = r; });
  }
  object.Complete(InvokeValue(nullptr));
  // A null value is encoded as <null/>.
  EXPECT_EQ(reply, "<null/>");
}

// The host hears the movie's calls as the control reported them: invoke XML, values escaped.
TEST(TShockwaveFlashExTrace, TracesBothDirectionsBeforeHandling) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString path = dir.filePath("trace.log");
  // The trace is declared before the wrapper, so it outlives it.
  ProtocolTrace trace(path);
  FakeFlashObject object;
  TShockwaveFlashEx flash(object, &trace);
  auto read = [&] { return QString::fromUtf8(test::ReadBytes(path)); };

  // The movie's call as the host should see it: the string's < and & are escaped, and NaN is
  // written as a number.
  const QString up =
      "<invoke name=\"up\" returntype=\"xml\"><arguments><string>a&lt;b&amp;c</string>"
      "<number>NaN</number></arguments></invoke>";
  QString seen_by_handler;
  flash.OnFlashCall = [&](const QString& request) {
    EXPECT_EQ(request, up);
    // Reading the file here proves both lines were written before the handler ran.
    seen_by_handler = read();
  };
  flash.CallFunction("<invoke name=\"down\"/>");
  // An empty request adds no trace line.
  flash.CallFunction("");
  object.PushFlashCall(InvokeCall{"up", {"a<b&c", std::numeric_limits<double>::quiet_NaN()}});

  EXPECT_EQ(seen_by_handler, "> <invoke name=\"down\"/>\n< " + up + "\n");
  EXPECT_EQ(read(), seen_by_handler);
}

}  // namespace
}  // namespace bridge
