#include "bridge/xml_reader.h"

#include <QStringDecoder>
#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

namespace bridge {
namespace {

using namespace std::string_view_literals;

// References stay as written, for Decode() below: pugixml keeps one it does not know as text
// where XML refuses the document. Text beside the root element (kept by a fragment) and a
// document type become nodes, where pugixml would drop them unseen, so that they can be
// refused.
constexpr unsigned kParseOptions = pugi::parse_cdata | pugi::parse_comments | pugi::parse_pi |
                                   pugi::parse_declaration | pugi::parse_doctype | pugi::parse_eol |
                                   pugi::parse_wconv_attribute | pugi::parse_fragment;

bool IsXmlChar(char32_t c) {
  return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) ||
         (c >= 0xE000 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0x10FFFF);
}

// Every unit of `text` is an XML character or half of one. A lone surrogate passes: it reaches
// the parser as the "?" that stands for it in UTF-8.
bool AllXmlChars(const QString& text) {
  return std::all_of(text.begin(), text.end(),
                     [](QChar c) { return c.isSurrogate() || IsXmlChar(c.unicode()); });
}

void AppendUtf8(std::string* out, char32_t c) {
  if (c < 0x80) {
    out->push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out->push_back(static_cast<char>(0xC0 | (c >> 6)));
    out->push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out->push_back(static_cast<char>(0xE0 | (c >> 12)));
    out->push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out->push_back(static_cast<char>(0xF0 | (c >> 18)));
    out->push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

// The character a reference names, from what lies between "&" and ";"; 0 for none.
char32_t Referenced(std::string_view name) {
  if (name == "amp"sv) return u'&';
  if (name == "lt"sv) return u'<';
  if (name == "gt"sv) return u'>';
  if (name == "quot"sv) return u'"';
  if (name == "apos"sv) return u'\'';
  if (name.size() < 2 || name[0] != '#') return 0;
  const bool hex = name[1] == 'x';
  const std::string_view digits = name.substr(hex ? 2 : 1);
  if (digits.empty()) return 0;
  char32_t code = 0;
  for (const char d : digits) {
    int value = 16;
    if (d >= '0' && d <= '9') {
      value = d - '0';
    } else if (hex && d >= 'a' && d <= 'f') {
      value = d - 'a' + 10;
    } else if (hex && d >= 'A' && d <= 'F') {
      value = d - 'A' + 10;
    }
    if (value >= (hex ? 16 : 10)) return 0;
    code = code * (hex ? 16 : 10) + value;
    if (code > 0x10FFFF) return 0;  // also keeps the sum from overflowing
  }
  return IsXmlChar(code) ? code : 0;
}

// Decodes the references of a text or an attribute value as written. False for an unknown or
// malformed reference, or when the value holds `forbidden`. The search for a reference's ";"
// reads each character once: the reference found is consumed, and the first that fails ends
// the decoding.
bool Decode(std::string_view written, std::string_view forbidden, std::string* out) {
  if (!forbidden.empty() && written.find(forbidden) != std::string_view::npos) return false;
  out->clear();
  out->reserve(written.size());
  for (size_t i = 0; i < written.size();) {
    const char c = written[i];
    if (c != '&') {
      out->push_back(c);
      ++i;
      continue;
    }
    const size_t semicolon = written.find(';', i + 1);
    if (semicolon == std::string_view::npos) return false;
    const char32_t code = Referenced(written.substr(i + 1, semicolon - i - 1));
    if (code == 0) return false;
    AppendUtf8(out, code);
    i = semicolon + 1;
  }
  return true;
}

// "--" may not appear in a comment, nor may it end in "-".
bool IsXmlComment(std::string_view text) {
  return text.find("--"sv) == std::string_view::npos && (text.empty() || text.back() != '-');
}

}  // namespace

XmlRead XmlDocument::Read(const QString& text, const XmlLimits& limits) {
  if (!AllXmlChars(text)) return XmlRead::Malformed;
  // Parsed from a copy: in place, pugixml would cut the last character of text after the root
  // element, which then could not be refused.
  const QByteArray utf8 = text.toUtf8();
  if (!m_dom.load_buffer(utf8.constData(), static_cast<size_t>(utf8.size()), kParseOptions,
                         pugi::encoding_utf8)) {
    return XmlRead::Malformed;
  }
  return Check(std::string_view(utf8.constData(), static_cast<size_t>(utf8.size())), limits);
}

XmlRead XmlDocument::Check(std::string_view text, const XmlLimits& limits) const {
  // At the top: exactly one element, no text, no document type (so no entities it declares
  // either), and the declaration only at the very start and for version 1.0.
  const bool declarationFirst =
      text.starts_with("<?xml"sv) || text.starts_with("\xEF\xBB\xBF<?xml"sv);
  int elements = 0;
  for (const pugi::xml_node node : m_dom.children()) {
    switch (node.type()) {
      case pugi::node_element:
        ++elements;
        break;
      case pugi::node_declaration:
        if (node != m_dom.first_child() || !declarationFirst || node.name() != "xml"sv ||
            node.attribute("version").value() != "1.0"sv) {
          return XmlRead::Malformed;
        }
        break;
      case pugi::node_doctype:  // no command has one, and pugixml does not check it
      case pugi::node_pcdata:
      case pugi::node_cdata:
        return XmlRead::Malformed;
      default:
        break;
    }
  }
  if (elements != 1) return XmlRead::Malformed;

  // Every node in document order, without recursion: depth, attributes, references, comments.
  std::string scratch;
  std::vector<std::string_view> names;
  int attributes = 0;
  int depth = 1;
  for (pugi::xml_node node = m_dom.first_child(); node;) {
    switch (node.type()) {
      case pugi::node_element:
        if (depth > limits.depth) return XmlRead::TooDeep;
        names.clear();
        for (const pugi::xml_attribute attribute : node.attributes()) {
          if (++attributes > limits.attributes) return XmlRead::TooManyAttributes;
          if (!Decode(attribute.value(), "<"sv, &scratch)) return XmlRead::Malformed;
          names.emplace_back(attribute.name());
        }
        std::sort(names.begin(), names.end());
        if (std::adjacent_find(names.begin(), names.end()) != names.end()) {
          return XmlRead::Malformed;
        }
        break;
      case pugi::node_pcdata:
        if (!Decode(node.value(), "]]>"sv, &scratch)) return XmlRead::Malformed;
        break;
      case pugi::node_comment:
        if (!IsXmlComment(node.value())) return XmlRead::Malformed;
        break;
      default:
        break;
    }
    if (const pugi::xml_node child = node.first_child()) {
      node = child;
      ++depth;
      continue;
    }
    while (!node.next_sibling() && node.parent() != m_dom) {
      node = node.parent();
      --depth;
    }
    node = node.next_sibling();
  }
  return XmlRead::Ok;
}

QString XmlString(std::string_view utf8) {
  // A byte-order mark at the start of a value is a character of it (U+FEFF), not a mark.
  QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::ConvertInitialBom);
  return decoder(QByteArrayView(utf8.data(), static_cast<qsizetype>(utf8.size())));
}

QString XmlValue(const char* written) {
  std::string decoded;
  Decode(written, {}, &decoded);
  return XmlString(decoded);
}

}  // namespace bridge
