/*
 * Reads and compares variant-backed protocol values. Each accessor looks up the alternative it
 * wants with get_if. When another kind is held, it falls back to false, NaN, or a function-local
 * static empty value.
 */
#include "bridge/invoke/invoke_value.h"

#include <cmath>
#include <limits>

namespace bridge {

bool InvokeValue::toBool() const {
  const bool* value = std::get_if<bool>(&m_value);
  return value && *value;
}

double InvokeValue::toNumber() const {
  const double* value = std::get_if<double>(&m_value);
  return value ? *value : std::numeric_limits<double>::quiet_NaN();
}

const QString& InvokeValue::toString() const {
  // The fallback is a static, so a reference to it never dangles.
  static const QString kNone;
  const QString* value = std::get_if<QString>(&m_value);
  return value ? *value : kNone;
}

const InvokeValue::Array& InvokeValue::toArray() const {
  static const Array kNone;
  const Array* value = std::get_if<Array>(&m_value);
  return value ? *value : kNone;
}

const InvokeValue::Object& InvokeValue::toObject() const {
  static const Object kNone;
  const Object* value = std::get_if<Object>(&m_value);
  return value ? *value : kNone;
}

bool operator==(const InvokeValue& a, const InvokeValue& b) {
  if (a.type() != b.type()) return false;
  switch (a.type()) {
    case InvokeValue::Type::Undefined:
    case InvokeValue::Type::Null:
      return true;
    case InvokeValue::Type::Boolean:
      return a.toBool() == b.toBool();
    case InvokeValue::Type::Number:
      // Plain == already makes 0 and -0 equal; the isnan test adds NaN equal to NaN.
      return a.toNumber() == b.toNumber() || (std::isnan(a.toNumber()) && std::isnan(b.toNumber()));
    case InvokeValue::Type::String:
      return a.toString() == b.toString();
    case InvokeValue::Type::Array:
      // Vector comparison applies this operator to each element, or to each key and value pair, in
      // order.
      return a.toArray() == b.toArray();
    case InvokeValue::Type::Object:
      return a.toObject() == b.toObject();
  }
  return false;
}

}  // namespace bridge
