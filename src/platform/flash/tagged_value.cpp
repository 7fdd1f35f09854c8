/*
 * Converts between bridge InvokeValue and the tagged JSON the engine page reads and writes.
 * ToTagged walks a value recursively and leaves plain JSON for the kinds JSON can say itself; only
 * undefined, non-finite numbers, arrays and objects become tagged arrays. FromTagged dispatches on
 * the JSON type and hands every JSON array to Untag, which calls FromTagged back for each element,
 * so nesting works at any depth. On reading, any malformed form becomes a null value instead of an
 * error.
 */
#include "platform/flash/tagged_value.h"

#include <cmath>
#include <limits>

namespace flash {
namespace {

using bridge::InvokeValue;

// A finite number stays a plain JSON double. NaN is tested first, so for -1.0/0 the sign picks
// "-Infinity", giving ["n", "-Infinity"].
QJsonValue TaggedNumber(double number) {
  if (std::isfinite(number)) return number;
  const char* text = std::isnan(number) ? "NaN" : number < 0 ? "-Infinity" : "Infinity";
  return QJsonArray{QStringLiteral("n"), QString::fromLatin1(text)};
}

// Each rejected form falls through to nullptr, the null InvokeValue. The size checks mean ["u", 1]
// or ["n"] read as null, not as undefined or a number.
InvokeValue Untag(const QJsonArray& tagged) {
  if (tagged.isEmpty() || !tagged.at(0).isString()) return nullptr;
  const QString tag = tagged.at(0).toString();
  const qsizetype size = tagged.size();
  if (tag == u"u" && size == 1) return InvokeValue();
  if (tag == u"n" && size == 2) {
    const QString text = tagged.at(1).toString();
    constexpr double infinity = std::numeric_limits<double>::infinity();
    if (text == u"NaN") return std::numeric_limits<double>::quiet_NaN();
    if (text == u"Infinity") return infinity;
    if (text == u"-Infinity") return -infinity;
    // Only the three exact texts are accepted: ["n", "5"] is null, not 5.
    return nullptr;
  }
  // An array has no size rule: ["a"] alone reads as an empty array.
  if (tag == u"a") {
    InvokeValue::Array items;
    items.reserve(size - 1);
    for (qsizetype i = 1; i < size; ++i) items.push_back(FromTagged(tagged.at(i)));
    return items;
  }
  // An odd size means the tag plus whole key/value pairs: ["o", "x", 1] has size 3 and gives one
  // property x = 1. A vector of pairs keeps the page's key order.
  if (tag == u"o" && size % 2 == 1) {
    InvokeValue::Object properties;
    properties.reserve(size / 2);
    for (qsizetype i = 1; i < size; i += 2) {
      // One key that is not a string makes the whole object null, even after earlier pairs were
      // read.
      if (!tagged.at(i).isString()) return nullptr;
      properties.emplace_back(tagged.at(i).toString(), FromTagged(tagged.at(i + 1)));
    }
    return properties;
  }
  return nullptr;
}

}  // namespace

QJsonValue ToTagged(const InvokeValue& value) {
  switch (value.type()) {
    case InvokeValue::Type::Undefined:
      return QJsonArray{QStringLiteral("u")};
    case InvokeValue::Type::Null:
      return QJsonValue::Null;
    case InvokeValue::Type::Boolean:
      return value.toBool();
    case InvokeValue::Type::Number:
      return TaggedNumber(value.toNumber());
    case InvokeValue::Type::String:
      return value.toString();
    case InvokeValue::Type::Array: {
      QJsonArray out{QStringLiteral("a")};
      for (const InvokeValue& item : value.toArray()) out.append(ToTagged(item));
      return out;
    }
    case InvokeValue::Type::Object: {
      QJsonArray out{QStringLiteral("o")};
      for (const auto& [key, item] : value.toObject()) {
        out.append(key);
        out.append(ToTagged(item));
      }
      return out;
    }
  }
  // Reached only for a type value outside the enumeration.
  return QJsonValue::Null;
}

QJsonArray TaggedArguments(const InvokeValue::Array& arguments) {
  QJsonArray out;
  for (const InvokeValue& argument : arguments) out.append(ToTagged(argument));
  return out;
}

InvokeValue FromTagged(const QJsonValue& tagged) {
  switch (tagged.type()) {
    case QJsonValue::Bool:
      return tagged.toBool();
    case QJsonValue::Double:
      return tagged.toDouble();
    case QJsonValue::String:
      return tagged.toString();
    case QJsonValue::Array:
      return Untag(tagged.toArray());
    case QJsonValue::Undefined:
      return InvokeValue();
    case QJsonValue::Null:
    case QJsonValue::Object:  // not part of the tagged form
      return nullptr;
  }
  return nullptr;
}

InvokeValue::Array ArgumentsFromTagged(const QJsonArray& tagged) {
  InvokeValue::Array arguments;
  arguments.reserve(tagged.size());
  for (const QJsonValue& argument : tagged) arguments.push_back(FromTagged(argument));
  return arguments;
}

}  // namespace flash
