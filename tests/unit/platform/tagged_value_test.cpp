/*
 * Checks the round trip between a tagged JSON form and bridge::InvokeValue: null, booleans,
 * strings and finite numbers stay plain JSON, while other kinds become arrays led by a tag: "u"
 * for a default value, "n" with a name for a non-finite number, "a" followed by items, "o"
 * followed by alternating keys and values. Malformed tags read as null instead of failing the
 * call.
 */
#include "platform/flash/tagged_value.h"

#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <limits>

#include "invoke_printer.h"

namespace flash {
namespace {

using bridge::InvokeValue;
using Array = InvokeValue::Array;
using Object = InvokeValue::Object;

constexpr double kInfinity = std::numeric_limits<double>::infinity();

// Wraps the value in an array before printing, since a QJsonDocument holds only an array or an
// object and a bare scalar could not be shown.
std::string Show(const QJsonValue& tagged) {
  return QJsonDocument(QJsonArray{tagged}).toJson(QJsonDocument::Compact).toStdString();
}

TEST(TaggedValue, EachKindBothWays) {
  const struct {
    QJsonValue tagged;
    InvokeValue value;
  } cases[] = {
      {QJsonValue::Null, nullptr},
      {true, true},
      {false, false},
      {QJsonArray{"u"}, InvokeValue()},
      {"", ""},
      {"a\r\"<&", "a\r\"<&"},
      {27.5, 27.5},
      {-12, -12},
      {QJsonArray{"n", "NaN"}, std::numeric_limits<double>::quiet_NaN()},
      {QJsonArray{"n", "Infinity"}, kInfinity},
      {QJsonArray{"n", "-Infinity"}, -kInfinity},
      {QJsonArray{"a"}, Array{}},
      {QJsonArray{"o"}, Object{}},
      {QJsonArray{"a", 1, "x", QJsonArray{"a", QJsonArray{"u"}}},
       Array{1, "x", Array{InvokeValue()}}},
      // Key order and repeated keys stay as they came.
      {QJsonArray{"o", "z", 1, "a", QJsonArray{"o", "k", "v"}, "z", 2},
       Object{{"z", 1}, {"a", Object{{"k", "v"}}}, {"z", 2}}},
  };
  // Each case is checked both ways, so reading and writing must agree on one tagged form.
  for (const auto& c : cases) {
    EXPECT_EQ(FromTagged(c.tagged), c.value) << Show(c.tagged);
    EXPECT_EQ(ToTagged(c.value), c.tagged) << Show(c.tagged);
  }
}

// The page writes none of these; a call still goes through, with a null in place.
TEST(TaggedValue, MalformedTagsReadAsNull) {
  const QJsonValue cases[] = {
      QJsonArray{},         QJsonArray{"x", 1},     QJsonArray{1, 2},
      QJsonArray{"u", 1},   QJsonArray{"n", "nan"}, QJsonArray{"n", 1},
      QJsonArray{"o", "k"}, QJsonArray{"o", 1, 2},  QJsonObject{{"k", 1}},
  };
  for (const QJsonValue& tagged : cases) {
    EXPECT_EQ(FromTagged(tagged), InvokeValue(nullptr)) << Show(tagged);
  }
  // Inside an array, a malformed item becomes a null item and the array itself survives.
  EXPECT_EQ(FromTagged(QJsonArray{"a", QJsonArray{"o", "k"}}), Array{nullptr});
}

TEST(TaggedValue, ArgumentListsConvertItemByItem) {
  const Array arguments{"s", Array{1}, InvokeValue()};
  const QJsonArray tagged{"s", QJsonArray{"a", 1}, QJsonArray{"u"}};
  EXPECT_EQ(TaggedArguments(arguments), tagged);
  EXPECT_EQ(ArgumentsFromTagged(tagged), arguments);
}

}  // namespace
}  // namespace flash
