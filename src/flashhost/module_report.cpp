/*
 * Builds the one-line JSON report for a module file. InspectModule maps the file with TDLLLoader
 * over InertModuleServices, then reads the export names, the resource tree and the product version
 * from the mapped image and writes them in one object. The first step that fails replaces this
 * with an object holding only the file and the error message. JsonString, used for every text,
 * escapes JSON's special bytes and writes U+FFFD for each byte that starts no valid UTF-8
 * sequence.
 */
#include "flashhost/module_report.h"

#include <cstdint>
#include <optional>
#include <vector>

#include "flashhost/inert_module_services.h"
#include "flashhost/pe_exports.h"
#include "flashhost/pe_resources.h"
#include "flashhost/pe_version.h"
#include "flashhost/tdllloader.h"

namespace flashhost {

namespace {

// The length of the UTF-8 sequence at the start of `text`, or 0 when it is not one.
std::size_t Utf8Length(std::string_view text) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(0);
  std::size_t length = 0;
  char32_t c = 0;
  if (lead < 0x80) return 1;
  // 0xC0 and 0xC1 can only start overlong two-byte forms, and leads from 0xF5 up would go past
  // U+10FFFF, so neither range is accepted.
  if (lead >= 0xC2 && lead < 0xE0) {
    length = 2, c = lead & 0x1F;
  } else if (lead >= 0xE0 && lead < 0xF0) {
    length = 3, c = lead & 0x0F;
  } else if (lead >= 0xF0 && lead < 0xF5) {
    length = 4, c = lead & 0x07;
  } else {
    return 0;
  }
  // A sequence cut short by the end of the text is invalid; this check also keeps byte(i) in
  // range.
  if (text.size() < length) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(i) & 0xC0) != 0x80) return 0;
    c = c << 6 | (byte(i) & 0x3F);
  }
  // E0 80 80 decodes to 0, which is below 0x800 and so overlong; ED A0 80 decodes to 0xD800, a
  // surrogate. Both give 0.
  const bool overlong = (length == 3 && c < 0x800) || (length == 4 && c < 0x10000);
  const bool surrogate = c >= 0xD800 && c < 0xE000;
  return overlong || surrogate || c > 0x10FFFF ? 0 : length;
}

std::string JsonId(const ResourceId& id) {
  return id.IsId() ? std::to_string(id.id()) : JsonString(id.Text());
}

// Joins each item's JSON with ", " between brackets; no items give [].
template <typename T, typename Write>
std::string JsonArray(const std::vector<T>& items, Write write) {
  std::string json = "[";
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i != 0) json += ", ";
    json += write(items[i]);
  }
  return json + "]";
}

std::string ResourcesJson(const std::vector<ResourceType>& types) {
  return JsonArray(types, [](const ResourceType& type) {
    return "{\"type\": " + JsonId(type.type) + ", \"names\": " +
           JsonArray(type.names,
                     [](const ResourceName& name) {
                       return "{\"name\": " + JsonId(name.name) + ", \"languages\": " +
                              JsonArray(
                                  name.languages,
                                  [](std::uint16_t language) { return std::to_string(language); }) +
                              "}";
                     }) +
           "}";
  });
}

std::string VersionJson(const std::optional<FileVersion>& version) {
  if (!version) return "null";
  // For ms 0x00200000 and ls 0x000001D1, the parts are [32, 0, 0, 465] and the packed value is
  // 536871377, with the 465 carrying one into the byte above its own.
  const std::uint32_t parts[] = {version->ms >> 16, version->ms & 0xFFFF, version->ls >> 16,
                                 version->ls & 0xFFFF};
  return "{\"packed\": " + std::to_string(PackVersion(version->ms, version->ls)) +
         ", \"parts\": [" + std::to_string(parts[0]) + ", " + std::to_string(parts[1]) + ", " +
         std::to_string(parts[2]) + ", " + std::to_string(parts[3]) + "]}";
}

}  // namespace

std::string JsonString(std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string json = "\"";
  while (!text.empty()) {
    const std::size_t length = Utf8Length(text);
    const unsigned char c = static_cast<unsigned char>(text[0]);
    // Each byte that starts no valid sequence becomes one U+FFFD, and the scan moves on by that
    // single byte.
    if (length == 0) {
      json += "\xEF\xBF\xBD";
      text.remove_prefix(1);
      continue;
    }
    if (c == '"' || c == '\\') {
      json += '\\';
      json += static_cast<char>(c);
    } else if (c < 0x20) {
      json += "\\u00";
      json += kHex[c >> 4];
      json += kHex[c & 0xF];
    } else {
      // Copies the whole validated sequence, so multi-byte characters pass through unescaped.
      json.append(text.substr(0, length));
    }
    text.remove_prefix(length);
  }
  return json + "\"";
}

bool InspectModule(std::string_view fileName, ByteStream& stream, std::string* json) {
  const std::string file = "{\"file\": " + JsonString(fileName) + ", ";
  // Replaces the whole output with the file name and the message, and reports failure.
  const auto fail = [&](const Error& error) {
    *json = file + "\"error\": " + JsonString(error.message()) + "}";
    return false;
  };
  // Mapped for its own ImageBase, with no import resolved: nothing of it runs.
  InertModuleServices services;
  TDLLLoader loader(services);
  Error error;
  if (!loader.Load(stream, &error)) return fail(error);
  const std::span<const std::uint8_t> image = loader.Image();
  const std::optional<std::vector<std::string>> exports = ReadExportNames(image, &error);
  if (!exports) return fail(error);
  const std::optional<std::vector<ResourceType>> resources = ListImageResources(image, &error);
  if (!resources) return fail(error);
  // Only a set error fails here: a product version that is absent without an error is written as
  // null.
  const std::optional<FileVersion> version = ReadImageProductVersion(image, FixedLocales(), &error);
  if (error.isSet()) return fail(error);

  const PeHeaders& headers = loader.Headers();
  // Any kind but PE32 is reported as x86-64 and PE32+.
  const bool pe32 = headers.kind == PeKind::Pe32;
  *json = file + "\"machine\": " + JsonString(pe32 ? "x86" : "x86-64") +
          ", \"kind\": " + JsonString(pe32 ? "PE32" : "PE32+") + ", \"exports\": " +
          JsonArray(*exports, [](const std::string& name) { return JsonString(name); }) +
          ", \"resources\": " + ResourcesJson(*resources) +
          ", \"productVersion\": " + VersionJson(version) + "}";
  return true;
}

}  // namespace flashhost
