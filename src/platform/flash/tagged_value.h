#pragma once

#include <QJsonArray>
#include <QJsonValue>

#include "bridge/invoke/invoke_value.h"

// The protocol's values as the engine page speaks them (page/bridge.js): JSON in a tagged form,
// because JSON alone cannot say undefined, NaN or Infinity, nor keep an object's key order:
//   string, finite number, true, false, null  as themselves
//   undefined                                  ["u"]
//   NaN, Infinity, -Infinity                   ["n", "NaN"], ["n", "Infinity"], ["n", "-Infinity"]
//   array                                      ["a", item0, item1, ...]
//   object                                     ["o", key0, value0, key1, value1, ...]
namespace flash {

/// `value` in the tagged form.
QJsonValue ToTagged(const bridge::InvokeValue& value);

/// A call's arguments, each in the tagged form.
QJsonArray TaggedArguments(const bridge::InvokeValue::Array& arguments);

/// The value a tagged form stands for. A malformed tag (an unknown one, a wrong count, a key
/// that is no string) and a plain JSON object read as null: the page never writes them, and a
/// call is better made with a null than not at all.
bridge::InvokeValue FromTagged(const QJsonValue& tagged);

/// A call's arguments from their tagged forms, each read by FromTagged.
bridge::InvokeValue::Array ArgumentsFromTagged(const QJsonArray& tagged);

}  // namespace flash
