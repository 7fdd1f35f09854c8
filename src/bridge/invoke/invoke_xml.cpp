/*
 * Converts calls and values to and from the external-interface XML. Encoding walks an InvokeValue
 * with AppendValue, escaping text with AppendEscaped and printing numbers with FormatNumber;
 * containers beyond kMaxDepth are written as null. Decoding builds one Reader per text. The Reader
 * moves a single position forward by recursive descent and keeps only the first failure with its
 * offset, which ParseInvoke and ParseValue hand out only when they fail.
 */
#include "bridge/invoke/invoke_xml.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>
#include <system_error>

#include "bridge/invoke/entity_decoders.h"

namespace bridge {
namespace {

// Deep enough for any real game data, shallow enough that the recursive walk cannot exhaust the
// stack on hostile input.
constexpr int kMaxDepth = 256;

// ---------------------------------------------------------------------------------------------
// Encoding

void AppendEscaped(QString& out, const QString& text) {
  // Escapes all five XML special characters, so the result fits both element text and the
  // double-quoted name and id attributes.
  for (const QChar c : text) {
    switch (c.unicode()) {
      case u'&':
        out += u"&amp;";
        break;
      case u'<':
        out += u"&lt;";
        break;
      case u'>':
        out += u"&gt;";
        break;
      case u'"':
        out += u"&quot;";
        break;
      case u'\'':
        out += u"&apos;";
        break;
      // A conformant reader folds a raw CR (and CR LF) into LF; a character reference survives.
      case u'\r':
        out += u"&#13;";
        break;
      default:
        out += c;
    }
  }
}

// Lays out the shortest round-trip digits the way ECMAScript's Number::toString does, which is
// what the page's own encoder printed.
QString FormatNumber(double value) {
  if (std::isnan(value)) return QStringLiteral("NaN");
  if (std::isinf(value)) {
    return value < 0 ? QStringLiteral("-Infinity") : QStringLiteral("Infinity");
  }
  if (value == 0) return QStringLiteral("0");  // also -0

  // to_chars given only a format yields the shortest digits that read back to the same double. 64
  // bytes is far more than that scientific form needs.
  char buffer[64];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, std::fabs(value),
                                    std::chars_format::scientific);
  const std::string scientific(buffer, result.ptr);  // "d.ddde+XX" or "de-XX"
  const std::size_t ePos = scientific.find('e');
  std::string digits = scientific.substr(0, ePos);
  // The scientific form has one digit before the point, so erasing index 1 leaves just the
  // significant digits.
  if (digits.size() > 1) digits.erase(1, 1);  // drop the decimal point
  const int k = static_cast<int>(digits.size());
  // atoi reads the signed exponent, so "e+02" gives 2 and "e-03" gives -3. n is how many digits
  // stand before the decimal point.
  const int n = std::atoi(scientific.c_str() + ePos + 1) + 1;  // decimal point position

  std::string out = value < 0 ? "-" : "";
  // Traces: 123 ("1.23e+02") has k = 3, n = 3 and prints "123". 1.5 ("1.5e+00") has k = 2, n = 1
  // and prints "1.5". 0.001 ("1e-03") has n = -2 and prints "0.001". 1e21 ("1e+21") has n = 22 and
  // prints "1e+21".
  if (k <= n && n <= 21) {
    out += digits;
    out.append(static_cast<std::size_t>(n - k), '0');
  } else if (0 < n && n <= 21) {
    out += digits.substr(0, n);
    out += '.';
    out += digits.substr(n);
  } else if (-6 < n && n <= 0) {
    out += "0.";
    out.append(static_cast<std::size_t>(-n), '0');
    out += digits;
  } else {
    out += digits[0];
    if (k > 1) {
      out += '.';
      out += digits.substr(1);
    }
    // The exponent is written without leading zeros, so 1e-7 prints as "1e-7".
    out += n - 1 < 0 ? "e-" : "e+";
    out += std::to_string(std::abs(n - 1));
  }
  return QString::fromLatin1(out);
}

// Scalars are written and return at once. Only arrays and objects reach the depth check, so the
// cap counts container nesting.
void AppendValue(QString& out, const InvokeValue& value, int depth) {
  switch (value.type()) {
    case InvokeValue::Type::Undefined:
      out += u"<undefined/>";
      return;
    case InvokeValue::Type::Null:
      out += u"<null/>";
      return;
    case InvokeValue::Type::Boolean:
      out += value.toBool() ? u"<true/>" : u"<false/>";
      return;
    case InvokeValue::Type::Number:
      out += u"<number>";
      out += FormatNumber(value.toNumber());
      out += u"</number>";
      return;
    case InvokeValue::Type::String:
      out += u"<string>";
      AppendEscaped(out, value.toString());
      out += u"</string>";
      return;
    case InvokeValue::Type::Array:
    case InvokeValue::Type::Object:
      break;
  }
  // At kMaxDepth a container is written as <null/> instead of recursing, which bounds the
  // recursion.
  if (depth >= kMaxDepth) {
    out += u"<null/>";
    return;
  }
  if (value.type() == InvokeValue::Type::Array) {
    out += u"<array>";
    const InvokeValue::Array& items = value.toArray();
    for (std::size_t i = 0; i < items.size(); ++i) {
      out += u"<property id=\"";
      // Array property ids are the indices 0, 1, 2 and so on.
      out += QString::number(i);
      out += u"\">";
      AppendValue(out, items[i], depth + 1);
      out += u"</property>";
    }
    out += u"</array>";
    return;
  }
  out += u"<object>";
  for (const auto& [key, item] : value.toObject()) {
    out += u"<property id=\"";
    // Object keys are written in stored order, repeats included, and escaped because they sit in a
    // double-quoted attribute.
    AppendEscaped(out, key);
    out += u"\">";
    AppendValue(out, item, depth + 1);
    out += u"</property>";
  }
  out += u"</object>";
}

// ---------------------------------------------------------------------------------------------
// Decoding

bool IsSpace(QChar c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r'; }

// Characters that end an element or attribute name. "<" is among them, so a name scan stops at the
// next tag.
bool EndsName(QChar c) { return IsSpace(c) || c == u'>' || c == u'/' || c == u'<' || c == u'='; }

// Surrounding whitespace is trimmed and "NaN" and the infinities are matched by spelling. Anything
// else must be a plain decimal that uses the whole text, or the result is NaN.
double NumberFromText(QStringView raw) {
  constexpr double nan = std::numeric_limits<double>::quiet_NaN();
  constexpr double infinity = std::numeric_limits<double>::infinity();
  const QString text = raw.trimmed().toString();
  if (text == u"NaN") return nan;
  if (text == u"Infinity" || text == u"+Infinity") return infinity;
  if (text == u"-Infinity") return -infinity;

  const std::string ascii = text.toStdString();
  // from_chars takes "inf" and "nan" spellings and no "+", neither of which String(number)
  // writes; only a plain decimal after an optional sign is read.
  const bool negative = !ascii.empty() && ascii[0] == '-';
  const std::size_t first = !ascii.empty() && (ascii[0] == '+' || ascii[0] == '-') ? 1 : 0;
  // Empty text, a lone sign, or a first character that is neither a digit nor "." gives NaN.
  if (first >= ascii.size() ||
      !(std::isdigit(static_cast<unsigned char>(ascii[first])) || ascii[first] == '.')) {
    return nan;
  }
  double value = 0;
  const char* end = ascii.data() + ascii.size();
  // The parse starts after any sign, and the sign is applied at the end: "-2.5" parses "2.5" and
  // returns -2.5.
  const auto result = std::from_chars(ascii.data() + first, end, value);
  // Trailing characters, as in "12px" or "0x10", make the whole text NaN.
  if (result.ptr != end) return nan;
  if (result.ec == std::errc::result_out_of_range) {
    // Too large becomes an infinity and too small a zero, as a JavaScript reader would have it.
    const std::size_t ePos = ascii.find_first_of("eE");
    // "1e400" has "4" after the "e" and becomes infinity; "-1e-400" has "-" there and becomes -0.
    const bool tiny =
        ePos != std::string::npos && ePos + 1 < ascii.size() && ascii[ePos + 1] == '-';
    if (tiny) return negative ? -0.0 : 0.0;
    return negative ? -infinity : infinity;
  }
  if (result.ec != std::errc()) return nan;
  return negative ? -value : value;
}

// A recursive descent reader over UTF-16 text. Every read checks bounds; the first failure is
// kept with its offset and unwinds the parse.
class Reader {
 public:
  // Only a reference to the text is held, so the text must outlive the Reader. m_pos starts at 0
  // and only moves forward.
  explicit Reader(const QString& text) : m_text(text) {}

  std::optional<InvokeCall> ReadInvoke() {
    SkipSpace();
    const qsizetype start = m_pos;
    if (!LookingAt(u"<invoke") || !(AtEnd(m_pos + 7) || EndsName(m_text[m_pos + 7]))) {
      return Fail(u"request does not start with <invoke", m_pos);
    }
    Tag tag;
    if (!ReadStartTag(tag)) return std::nullopt;
    // A present but empty name attribute is accepted; only a missing one fails.
    if (!tag.hasName) return Fail(u"invoke has no name attribute", start);
    InvokeCall call;
    call.name = tag.name;
    if (!tag.selfClosing) {
      SkipSpace();
      // The arguments element is optional. Without it, what follows must be the invoke end tag.
      if (LookingAt(u"<arguments") && !AtEnd(m_pos + 10) && EndsName(m_text[m_pos + 10])) {
        Tag arguments;
        if (!ReadStartTag(arguments)) return std::nullopt;
        if (!arguments.selfClosing) {
          while (true) {
            SkipSpace();
            // Values are read until any end tag; ReadEndTag then checks that it is </arguments>.
            if (LookingAt(u"</")) break;
            std::optional<InvokeValue> value = ReadValue(0);
            if (!value) return std::nullopt;
            call.arguments.push_back(std::move(*value));
          }
          if (!ReadEndTag(u"arguments")) return std::nullopt;
        }
        SkipSpace();
      }
      if (!ReadEndTag(u"invoke")) return std::nullopt;
    }
    if (!ExpectEnd()) return std::nullopt;
    return call;
  }

  std::optional<InvokeValue> ReadNode() {
    SkipSpace();
    std::optional<InvokeValue> value = ReadValue(0);
    if (!value || !ExpectEnd()) return std::nullopt;
    return value;
  }

  // The offset is a UTF-16 index into the text, narrowed to int.
  void Report(InvokeParseError* error) const {
    if (!error) return;
    error->description = m_error;
    error->offset = static_cast<int>(m_errorOffset);
  }

 private:
  // The first "name" and the first "id" attribute win. Any other attribute is checked for syntax
  // and dropped, returntype included.
  struct Tag {
    QString element;
    QString name;  // the "name" attribute of invoke
    QString id;    // the "id" attribute of property
    bool hasName = false;
    bool hasId = false;
    bool selfClosing = false;
  };

  // Returning nullopt_t lets callers write return Fail(...) from functions returning any optional.
  // Later failures while unwinding leave the first message and offset in place.
  std::nullopt_t Fail(QStringView what, qsizetype offset) {
    if (m_error.isEmpty()) {
      m_error = what.toString();
      m_errorOffset = offset;
    }
    return std::nullopt;
  }

  bool AtEnd(qsizetype pos) const { return pos >= m_text.size(); }
  bool LookingAt(QStringView s) const { return QStringView(m_text).sliced(m_pos).startsWith(s); }

  void SkipSpace() {
    while (!AtEnd(m_pos) && IsSpace(m_text[m_pos])) ++m_pos;
  }

  bool ExpectEnd() {
    SkipSpace();
    if (!AtEnd(m_pos)) {
      Fail(u"unexpected text after the end of the document", m_pos);
      return false;
    }
    return true;
  }

  // Reads `<element attr="v" ...>` or `<element .../>`, keeping the attributes we use.
  bool ReadStartTag(Tag& tag) {
    const qsizetype start = m_pos;
    if (!LookingAt(u"<")) {
      Fail(u"expected an element", m_pos);
      return false;
    }
    ++m_pos;
    const qsizetype nameStart = m_pos;
    while (!AtEnd(m_pos) && !EndsName(m_text[m_pos])) ++m_pos;
    tag.element = m_text.sliced(nameStart, m_pos - nameStart);
    if (tag.element.isEmpty()) {
      Fail(u"expected an element name", nameStart);
      return false;
    }
    // Each pass either ends the tag at ">" or "/>", or consumes one attribute of the form name =
    // quoted value, with spaces allowed around "=".
    while (true) {
      SkipSpace();
      if (AtEnd(m_pos)) {
        Fail(QStringLiteral("unterminated <") + tag.element + QStringLiteral(">"), start);
        return false;
      }
      if (LookingAt(u"/>")) {
        m_pos += 2;
        tag.selfClosing = true;
        return true;
      }
      if (m_text[m_pos] == u'>') {
        ++m_pos;
        return true;
      }
      const qsizetype attrStart = m_pos;
      while (!AtEnd(m_pos) && !EndsName(m_text[m_pos])) ++m_pos;
      const QStringView attr = QStringView(m_text).sliced(attrStart, m_pos - attrStart);
      SkipSpace();
      // An empty name comes from a stray character that ends the name scan at once, such as the
      // "/" in "<a / >".
      if (attr.isEmpty() || AtEnd(m_pos) || m_text[m_pos] != u'=') {
        Fail(QStringLiteral("malformed attribute in <") + tag.element + QStringLiteral(">"),
             attrStart);
        return false;
      }
      ++m_pos;
      SkipSpace();
      if (AtEnd(m_pos) || (m_text[m_pos] != u'"' && m_text[m_pos] != u'\'')) {
        Fail(u"attribute value is not quoted", m_pos);
        return false;
      }
      const QChar quote = m_text[m_pos];
      const qsizetype valueStart = m_pos + 1;
      // The value runs to the next matching quote, so it may hold ">" or the other quote.
      // References are decoded tolerantly: id="a&amp;b" gives "a&b".
      const qsizetype valueEnd = m_text.indexOf(quote, valueStart);
      if (valueEnd < 0) {
        Fail(u"unterminated attribute value", m_pos);
        return false;
      }
      m_pos = valueEnd + 1;
      const QString value =
          DecodeEntitiesTolerantly(QStringView(m_text).sliced(valueStart, valueEnd - valueStart));
      if (attr == u"name" && !tag.hasName) {
        tag.name = value;
        tag.hasName = true;
      } else if (attr == u"id" && !tag.hasId) {
        tag.id = value;
        tag.hasId = true;
      }
    }
  }

  bool ReadEndTag(QStringView element) {
    const qsizetype start = m_pos;
    if (AtEnd(m_pos)) {
      Fail(QStringLiteral("unterminated <") + element.toString() + QStringLiteral(">, input ends"),
           m_pos);
      return false;
    }
    // LookingAt confirmed "</", so slicing at m_pos + 2 stays in range. No space is allowed
    // between "</" and the name.
    if (!LookingAt(u"</") || !QStringView(m_text).sliced(m_pos + 2).startsWith(element)) {
      Fail(QStringLiteral("expected </") + element.toString() + QStringLiteral(">"), start);
      return false;
    }
    m_pos += 2 + element.size();
    SkipSpace();
    // Spaces may come before ">". A longer name with the same start, as in "</stringx>", fails
    // here.
    if (AtEnd(m_pos) || m_text[m_pos] != u'>') {
      Fail(QStringLiteral("expected </") + element.toString() + QStringLiteral(">"), start);
      return false;
    }
    ++m_pos;
    return true;
  }

  // Finds the `</string>` that closes the string opened before m_pos. The host inserts markup
  // unescaped, so string opens inside the text are counted to find the right close. An open is
  // a tag that ends before the next "<": one that never ends opens nothing, and the search for
  // its end stops there, so that each character is read a bounded number of times.
  qsizetype FindStringClose(qsizetype from, qsizetype* closeEnd) const {
    // Starting just after an outer <string>, in "a<string>b</string></string>" the inner open
    // raises open to 1. The first close lowers it to 0, and the second close is returned.
    int open = 0;
    qsizetype pos = from;
    while (true) {
      pos = m_text.indexOf(u'<', pos);
      if (pos < 0) return -1;
      const QStringView rest = QStringView(m_text).sliced(pos);
      if (rest.startsWith(u"</string")) {
        qsizetype after = pos + 8;
        while (!AtEnd(after) && IsSpace(m_text[after])) ++after;
        if (!AtEnd(after) && m_text[after] == u'>') {
          if (open == 0) {
            *closeEnd = after + 1;
            return pos;
          }
          --open;
        }
      } else if (rest.startsWith(u"<string") && rest.size() > 7 &&
                 (rest[7] == u'>' || IsSpace(rest[7]))) {
        // "<string/>" fails the test after "<string", and "<string />" ends in "/>", so neither is
        // counted as an open.
        qsizetype tagEnd = pos + 7;
        while (!AtEnd(tagEnd) && m_text[tagEnd] != u'>' && m_text[tagEnd] != u'<') ++tagEnd;
        if (!AtEnd(tagEnd) && m_text[tagEnd] == u'>' && m_text[tagEnd - 1] != u'/') ++open;
      }
      // The search resumes past this "<". An unterminated open's scan stopped at the next "<",
      // which is examined next.
      ++pos;
    }
  }

  // depth counts the enclosing arrays and objects and is checked only when a container opens.
  std::optional<InvokeValue> ReadValue(int depth) {
    const qsizetype start = m_pos;
    if (AtEnd(m_pos)) return Fail(u"expected a value, input ends", m_pos);
    if (m_text[m_pos] != u'<') return Fail(u"expected a value element", m_pos);
    if (LookingAt(u"</")) return Fail(u"unexpected end tag", m_pos);
    Tag tag;
    if (!ReadStartTag(tag)) return std::nullopt;
    const QString& element = tag.element;

    if (element == u"null" || element == u"true" || element == u"false" ||
        element == u"undefined") {
      // A long form such as <null></null> is also accepted, with only whitespace between the tags.
      if (!tag.selfClosing) {
        SkipSpace();
        if (!ReadEndTag(element)) return std::nullopt;
      }
      if (element == u"null") return InvokeValue(nullptr);
      if (element == u"true") return InvokeValue(true);
      if (element == u"false") return InvokeValue(false);
      return InvokeValue();
    }
    if (element == u"string") {
      if (tag.selfClosing) return InvokeValue(QString());
      qsizetype closeEnd = 0;
      const qsizetype close = FindStringClose(m_pos, &closeEnd);
      if (close < 0) return Fail(u"unterminated <string>", start);
      // Everything up to the matching close is the string's text, nested markup included. "a&lt;b"
      // becomes "a<b", while a raw "<" stays.
      const QString text =
          DecodeEntitiesTolerantly(QStringView(m_text).sliced(m_pos, close - m_pos));
      m_pos = closeEnd;
      return InvokeValue(text);
    }
    if (element == u"number" || element == u"date") {
      // An empty number or date element reads as NaN.
      if (tag.selfClosing) return InvokeValue(NumberFromText({}));
      // The number's text runs up to the next "<", which must begin its end tag.
      const qsizetype close = m_text.indexOf(u'<', m_pos);
      if (close < 0) {
        return Fail(QStringLiteral("unterminated <") + element + QStringLiteral(">"), start);
      }
      const double number = NumberFromText(QStringView(m_text).sliced(m_pos, close - m_pos));
      m_pos = close;
      if (!ReadEndTag(element)) return std::nullopt;
      return InvokeValue(number);
    }
    if (element == u"array" || element == u"object") {
      // This uses the same kMaxDepth as AppendValue, so any nesting the encoder writes is read
      // back; one level deeper fails.
      if (depth >= kMaxDepth) return Fail(u"values nested too deeply", start);
      const bool isObject = element == u"object";
      InvokeValue::Array items;
      InvokeValue::Object properties;
      while (!tag.selfClosing) {
        SkipSpace();
        if (LookingAt(u"</")) break;
        const qsizetype propertyStart = m_pos;
        Tag property;
        if (!ReadStartTag(property)) return std::nullopt;
        if (property.element != u"property") {
          return Fail(QStringLiteral("expected <property> in <") + element + QStringLiteral(">"),
                      propertyStart);
        }
        // Array properties need no id. Items are appended in document order, and any id they carry
        // is ignored.
        if (isObject && !property.hasId) {
          return Fail(u"object property has no id", propertyStart);
        }
        InvokeValue value;  // an empty property holds undefined
        if (!property.selfClosing) {
          SkipSpace();
          if (!LookingAt(u"</")) {
            std::optional<InvokeValue> inner = ReadValue(depth + 1);
            if (!inner) return std::nullopt;
            value = std::move(*inner);
            SkipSpace();
          }
          if (!ReadEndTag(u"property")) return std::nullopt;
        }
        if (isObject) {
          // Repeated ids become separate entries, in document order.
          properties.emplace_back(property.id, std::move(value));
        } else {
          items.push_back(std::move(value));
        }
      }
      // A container must close with its own name, so <array> closed by </object> fails.
      if (!tag.selfClosing && !ReadEndTag(element)) return std::nullopt;
      if (isObject) return InvokeValue(std::move(properties));
      return InvokeValue(std::move(items));
    }
    return Fail(QStringLiteral("unknown value element <") + element + QStringLiteral(">"), start);
  }

  const QString& m_text;
  qsizetype m_pos = 0;
  QString m_error;
  qsizetype m_errorOffset = 0;
};

}  // namespace

// The reader here keeps no invoke attribute but name, so it ignores the returntype written here.
QString EncodeInvoke(const InvokeCall& call) {
  QString out = QStringLiteral("<invoke name=\"");
  AppendEscaped(out, call.name);
  out += u"\" returntype=\"xml\"><arguments>";
  // Each argument starts at depth 0 and gets the full nesting allowance.
  for (const InvokeValue& argument : call.arguments) AppendValue(out, argument, 0);
  out += u"</arguments></invoke>";
  return out;
}

QString EncodeValue(const InvokeValue& value) {
  QString out;
  AppendValue(out, value, 0);
  return out;
}

// A fresh Reader is built per call. *error is filled only on failure and may be null.
std::optional<InvokeCall> ParseInvoke(const QString& request, InvokeParseError* error) {
  Reader reader(request);
  std::optional<InvokeCall> call = reader.ReadInvoke();
  if (!call) reader.Report(error);
  return call;
}

// Accepts a single value element with only whitespace around it; errors are reported as in
// ParseInvoke.
std::optional<InvokeValue> ParseValue(const QString& node, InvokeParseError* error) {
  Reader reader(node);
  std::optional<InvokeValue> value = reader.ReadNode();
  if (!value) reader.Report(error);
  return value;
}

}  // namespace bridge
