// The invoke component, fuzzed: arbitrary text read as the bridge reads the host's calls into the
// movie (ParseInvoke) and as a value node is read (ParseValue). libFuzzer and the sanitizers
// catch crashes, undefined behaviour and hangs; a reader slower than linear shows as a hang on
// the longest inputs. What is read must also read back unchanged from what the encoder writes of
// it, since both halves of the protocol's codec have to agree.
//
// Input: text as fuzz_input.h takes it (UTF-8, or UTF-16 after a byte-order mark).
#include <QString>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>

#include "bridge/invoke/invoke_xml.h"
#include "fuzz_input.h"

namespace {

[[noreturn]] void Fail(const char* what, const QString& encoded) {
  std::fprintf(stderr, "invoke_fuzz: %s\n%s\n", what, qPrintable(encoded));
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QString text = fuzz::InputText(data, size);
  if (const std::optional<bridge::InvokeCall> call = bridge::ParseInvoke(text)) {
    const QString encoded = bridge::EncodeInvoke(*call);
    const std::optional<bridge::InvokeCall> again = bridge::ParseInvoke(encoded);
    if (!again) Fail("the encoded call does not read back", encoded);
    if (*again != *call) {
      Fail("the encoded call reads back changed",
           encoded + "\nback: " + bridge::EncodeInvoke(*again));
    }
  }
  if (const std::optional<bridge::InvokeValue> value = bridge::ParseValue(text)) {
    const QString encoded = bridge::EncodeValue(*value);
    if (bridge::ParseValue(encoded) != value) Fail("the encoded value reads back changed", encoded);
  }
  return 0;
}
