#pragma once

#include <QString>
#include <optional>

#include "bridge/invoke/invoke_value.h"

// The invoke XML of the external-interface protocol: the movie's calls as the control reports
// them, the host's calls into the movie, and the value nodes of both.
namespace bridge {

/// Why a request could not be read, and where.
struct InvokeParseError {
  QString description;
  int offset = 0;  // UTF-16 index into the request
};

/// The movie's call as the control reports it:
/// `<invoke name="NAME" returntype="xml"><arguments>VALUES</arguments></invoke>`.
QString EncodeInvoke(const InvokeCall& call);

/// One value node: `<string>..</string>`, `<number>..</number>`, `<true/>`, `<false/>`,
/// `<null/>`, `<undefined/>`, `<array>..</array>`, `<object>..</object>`. Arrays and objects
/// nested deeper than the reader takes are written as `<null/>`, so that whatever is written
/// reads back.
QString EncodeValue(const InvokeValue& value);

/// Reads a request the host hands to CallFunction. Tolerant the way the host needs it to be:
/// the text of a `string` element is taken as it stands, decoded by DecodeEntitiesTolerantly
/// (a raw "<", "&" or CR is kept). Linear in the request's length; values nest at most 256 deep.
std::optional<InvokeCall> ParseInvoke(const QString& request, InvokeParseError* error = nullptr);

/// Reads one value node, the reply form.
std::optional<InvokeValue> ParseValue(const QString& node, InvokeParseError* error = nullptr);

}  // namespace bridge
