#pragma once

#include <QJsonArray>
#include <QJsonValue>
#include <QString>
#include <optional>

// Conversion between the invoke XML of the external-interface protocol and the values the
// engine page exchanges with us.
//
// Page values travel as JSON in a tagged form, because JSON alone cannot say undefined,
// NaN or Infinity, nor keep an object's key order:
//   string, finite number, true, false, null  as themselves
//   undefined                                  ["u"]
//   NaN, Infinity, -Infinity                   ["n", "NaN"] / ["n", "Infinity"] / ["n",
//   "-Infinity"] array                                      ["a", item0, item1, ...] object ["o",
//   key0, value0, key1, value1, ...]
namespace flash {

/// A call named by an invoke request, its arguments in the tagged form.
struct InvokeCall {
  QString name;
  QJsonArray arguments;
};

/// Why a request could not be read, and where.
struct InvokeParseError {
  QString description;
  int offset = 0;  // UTF-16 index into the request
};

/// The movie's call as the control reported it:
/// `<invoke name="NAME" returntype="xml"><arguments>VALUES</arguments></invoke>`.
QString EncodeInvoke(const QString& name, const QJsonArray& taggedArguments);

/// One value node: `<string>..</string>`, `<number>..</number>`, `<true/>`, `<false/>`,
/// `<null/>`, `<undefined/>`, `<array>..</array>`, `<object>..</object>`.
QString EncodeValue(const QJsonValue& tagged);

/// Reads a request the host hands to CallFunction. Tolerant the way the host needs it to be:
/// the text of a `string` element is taken as it stands, with entity and character
/// references decoded and anything else (a raw "<", "&" or CR) kept.
std::optional<InvokeCall> ParseInvoke(const QString& request, InvokeParseError* error = nullptr);

/// Reads one value node, the reply form.
std::optional<QJsonValue> ParseValue(const QString& node, InvokeParseError* error = nullptr);

}  // namespace flash
