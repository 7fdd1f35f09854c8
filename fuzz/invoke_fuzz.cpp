// The host's calls into the movie, fuzzed: arbitrary text read as CallFunction reads a request
// (ParseInvoke) and as a value node is read (ParseValue). libFuzzer and the sanitizers catch
// crashes, undefined behaviour and hangs; a reader slower than linear shows as a hang on the
// longest inputs. What is read must also read back unchanged from what the encoder writes of
// it, since both halves of the protocol's codec have to agree.
//
// Input: text as fuzz_input.h takes it (UTF-8, or UTF-16 after a byte-order mark).
#include <QJsonDocument>
#include <QString>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>

#include "fuzz_input.h"
#include "platform/flash/invoke_xml.h"

namespace {

[[noreturn]] void Fail(const char* what, const QString& encoded) {
  std::fprintf(stderr, "invoke_fuzz: %s\n%s\n", what, qPrintable(encoded));
  std::abort();
}

QString Show(const QJsonArray& arguments) {
  return QString::fromUtf8(QJsonDocument(arguments).toJson(QJsonDocument::Compact));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QString text = fuzz::InputText(data, size);
  if (const std::optional<flash::InvokeCall> call = flash::ParseInvoke(text)) {
    const QString encoded = flash::EncodeInvoke(call->name, call->arguments);
    const std::optional<flash::InvokeCall> again = flash::ParseInvoke(encoded);
    if (!again) Fail("the encoded call does not read back", encoded);
    if (again->name != call->name || again->arguments != call->arguments) {
      Fail("the encoded call reads back changed",
           encoded + "\nread: " + Show(call->arguments) + "\nback: " + Show(again->arguments));
    }
  }
  if (const std::optional<QJsonValue> value = flash::ParseValue(text)) {
    const QString encoded = flash::EncodeValue(*value);
    if (flash::ParseValue(encoded) != value) Fail("the encoded value reads back changed", encoded);
  }
  return 0;
}
