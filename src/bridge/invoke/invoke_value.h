#pragma once

#include <QString>
#include <utility>
#include <variant>
#include <vector>

namespace bridge {

/// One value of the external-interface protocol, as the movie's ActionScript has them: undefined,
/// null, a boolean, a number (NaN and the infinities included), a string, an array, or an object
/// whose properties keep the order they came in. A default-constructed value is undefined.
///
/// The accessors never fail: asked for another kind than the value holds, they answer false,
/// NaN, or an empty string, array or object.
class InvokeValue {
 public:
  enum class Type { Undefined, Null, Boolean, Number, String, Array, Object };
  using Array = std::vector<InvokeValue>;
  /// Properties in document order; a key may repeat, as it may in the XML.
  using Object = std::vector<std::pair<QString, InvokeValue>>;

  /// Undefined.
  InvokeValue() = default;
  /// Null.
  InvokeValue(std::nullptr_t) : m_value(Null{}) {}
  InvokeValue(bool value) : m_value(value) {}
  InvokeValue(double value) : m_value(value) {}
  InvokeValue(int value) : m_value(double(value)) {}
  InvokeValue(QString value) : m_value(std::move(value)) {}
  InvokeValue(const char* utf8) : m_value(QString::fromUtf8(utf8)) {}
  InvokeValue(const char16_t* utf16) : m_value(QString::fromUtf16(utf16)) {}
  InvokeValue(Array value) : m_value(std::move(value)) {}
  InvokeValue(Object value) : m_value(std::move(value)) {}

  Type type() const { return static_cast<Type>(m_value.index()); }
  bool toBool() const;
  double toNumber() const;
  const QString& toString() const;
  const Array& toArray() const;
  const Object& toObject() const;

  /// Same kind and same content; NaN equals NaN here, so that a value equals its copy.
  friend bool operator==(const InvokeValue& a, const InvokeValue& b);

 private:
  struct Undefined {};
  struct Null {};
  // In the order of Type.
  std::variant<Undefined, Null, bool, double, QString, Array, Object> m_value;
};

/// A call by name with its arguments, in either direction.
struct InvokeCall {
  QString name;
  InvokeValue::Array arguments;

  friend bool operator==(const InvokeCall& a, const InvokeCall& b) = default;
};

}  // namespace bridge
