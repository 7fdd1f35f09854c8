#pragma once

#include <string>
#include <string_view>

#include "flashhost/byte_stream.h"

namespace flashhost {

/// Reads the module in `stream` as the loader does, without running any of it, and describes it
/// in one line of JSON for flashhost-inspect: {"file", "machine", "kind" (PE32 or PE32+),
/// "exports" (names), "resources" (types, each with its names and their languages),
/// "productVersion" (null, or "packed" and its four "parts")}, or {"file", "error"} when the
/// module cannot be read. True when it was read.
bool InspectModule(std::string_view fileName, ByteStream& stream, std::string* json);

/// `text` as a JSON string; bytes that are not UTF-8 become U+FFFD.
std::string JsonString(std::string_view text);

}  // namespace flashhost
