/*
 * Converts between the invoke XML and a tagged JSON form in which plain JSON values stand for
 * themselves. Undefined is ["u"], a non-finite number is ["n", text], an array is ["a", values...]
 * and an object is ["o", key, value, ...]. EncodeInvoke and EncodeValue write tagged values as XML
 * and never fail: malformed tagged input becomes <null/>. ParseInvoke and ParseValue run a Reader
 * over the text, which builds the same tagged form and keeps only the first error with its offset.
 * Both directions stop nesting at kMaxDepth.
 */
#include "platform/flash/invoke_xml.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>
#include <system_error>

namespace flash {
namespace {

// Deep enough for any real game data, shallow enough that the recursive walk cannot exhaust the
// stack on hostile input.
constexpr int kMaxDepth = 256;

// ---------------------------------------------------------------------------------------------
// Encoding

void AppendEscaped(QString& out, const QString& text) {
  // Escapes every character that could end an attribute value or element text, so the result fits
  // both places; for example a<"b" becomes a&lt;&quot;b&quot;.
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

  char buffer[64];
  // to_chars with a format and no precision gives the shortest digits that read back to the same
  // double.
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, std::fabs(value),
                                    std::chars_format::scientific);
  const std::string scientific(buffer, result.ptr);  // "d.ddde+XX" or "de-XX"
  const std::size_t ePos = scientific.find('e');
  std::string digits = scientific.substr(0, ePos);
  // The digits are kept without the point: for 123.45 the text "1.2345e+02" gives digits "12345".
  if (digits.size() > 1) digits.erase(1, 1);  // drop the decimal point
  const int k = static_cast<int>(digits.size());
  // n is the exponent plus one, so for 123.45 it is 2 + 1 = 3 and k is 5.
  const int n = std::atoi(scientific.c_str() + ePos + 1) + 1;  // decimal point position

  std::string out = value < 0 ? "-" : "";
  // Integer form padded with zeros: 1500 gives digits "15", k = 2 and n = 4, which prints "15"
  // then "00".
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
    out += n - 1 < 0 ? "e-" : "e+";
    out += std::to_string(std::abs(n - 1));
  }
  return QString::fromLatin1(out);
}

void AppendValue(QString& out, const QJsonValue& tagged, int depth);

void AppendTagged(QString& out, const QJsonArray& tagged, int depth) {
  static const QString kNull = QStringLiteral("<null/>");
  // Malformed tagged arrays, and anything at kMaxDepth, are written as null instead of failing.
  // Encoding therefore always yields one value element.
  if (tagged.isEmpty() || !tagged.at(0).isString() || depth >= kMaxDepth) {
    out += kNull;
    return;
  }
  const QString tag = tagged.at(0).toString();
  const qsizetype size = tagged.size();
  if (tag == u"u" && size == 1) {
    out += u"<undefined/>";
  } else if (tag == u"n" && size == 2) {
    const QString text = tagged.at(1).toString();
    if (text == u"NaN" || text == u"Infinity" || text == u"-Infinity") {
      out += QStringLiteral("<number>") + text + QStringLiteral("</number>");
    } else {
      out += kNull;
    }
  } else if (tag == u"a") {
    out += u"<array>";
    for (qsizetype i = 1; i < size; ++i) {
      out += QStringLiteral("<property id=\"") + QString::number(i - 1) + QStringLiteral("\">");
      AppendValue(out, tagged.at(i), depth + 1);
      out += u"</property>";
    }
    out += u"</array>";
  } else if (tag == u"o" && size % 2 == 1) {
    for (qsizetype i = 1; i < size; i += 2) {
      if (!tagged.at(i).isString()) {
        out += kNull;
        return;
      }
    }
    out += u"<object>";
    for (qsizetype i = 1; i < size; i += 2) {
      out += u"<property id=\"";
      AppendEscaped(out, tagged.at(i).toString());
      out += u"\">";
      AppendValue(out, tagged.at(i + 1), depth + 1);
      out += u"</property>";
    }
    out += u"</object>";
  } else {
    out += kNull;
  }
}

// Depth passes through unchanged here and grows only when a container writes its members.
void AppendValue(QString& out, const QJsonValue& tagged, int depth) {
  switch (tagged.type()) {
    case QJsonValue::Null:
      out += u"<null/>";
      break;
    case QJsonValue::Bool:
      out += tagged.toBool() ? u"<true/>" : u"<false/>";
      break;
    case QJsonValue::Double:
      out += QStringLiteral("<number>") + FormatNumber(tagged.toDouble()) +
             QStringLiteral("</number>");
      break;
    case QJsonValue::String:
      out += u"<string>";
      AppendEscaped(out, tagged.toString());
      out += u"</string>";
      break;
    case QJsonValue::Array:
      AppendTagged(out, tagged.toArray(), depth);
      break;
    case QJsonValue::Undefined:
      out += u"<undefined/>";
      break;
    case QJsonValue::Object:  // not part of the tagged form
      out += u"<null/>";
      break;
  }
}

// ---------------------------------------------------------------------------------------------
// Decoding

bool IsSpace(QChar c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r'; }

// The characters that end an element or attribute name while a tag is read.
bool EndsName(QChar c) { return IsSpace(c) || c == u'>' || c == u'/' || c == u'<' || c == u'='; }

// Decodes the five named entities and numeric character references; anything else, such as a
// lone "&" the host left unescaped, stays as it is.
QString DecodeReferences(QStringView text) {
  // Text without "&" is copied once, with no per-character work.
  if (!text.contains(u'&')) return text.toString();
  QString out;
  out.reserve(text.size());
  qsizetype i = 0;
  while (i < text.size()) {
    const QChar c = text[i];
    if (c != u'&') {
      out += c;
      ++i;
      continue;
    }
    // The look-ahead is bounded, so that text full of "&" is read in linear time; real
    // references ("&#x10FFFF;") are far shorter.
    const QStringView ahead = text.sliced(i + 1, std::min<qsizetype>(16, text.size() - i - 1));
    // A body longer than 16 characters, or one with no ";", leaves the "&" as plain text.
    const qsizetype length = ahead.indexOf(u';');
    if (length < 0) {
      out += c;
      ++i;
      continue;
    }
    const QStringView body = ahead.first(length);
    char32_t code = 0;
    if (body == u"amp") {
      code = u'&';
    } else if (body == u"lt") {
      code = u'<';
    } else if (body == u"gt") {
      code = u'>';
    } else if (body == u"quot") {
      code = u'"';
    } else if (body == u"apos") {
      code = u'\'';
    } else if (body.size() > 1 && body[0] == u'#') {
      const bool hex = body[1] == u'x' || body[1] == u'X';
      const QStringView number = body.sliced(hex ? 2 : 1);
      bool ok = !number.isEmpty();
      for (const QChar d : number) {
        const char16_t u = d.unicode();
        ok = ok && u < 128 && (hex ? std::isxdigit(u) : std::isdigit(u));
      }
      if (ok) {
        const uint parsed = number.toUInt(&ok, hex ? 16 : 10);
        // Zero, surrogates and values beyond U+10FFFF are no characters; "&#xD800;" for one is
        // copied through literally.
        const bool valid =
            ok && parsed != 0 && parsed <= 0x10FFFF && !(parsed >= 0xD800 && parsed <= 0xDFFF);
        if (valid) code = parsed;
      }
    }
    // code stays 0 for unknown names such as "&nbsp;", and only the "&" is copied, so the rest
    // follows as plain text.
    if (code == 0) {
      out += c;
      ++i;
      continue;
    }
    out += QString::fromUcs4(&code, 1);
    // Skips the "&", the body and the ";": "&lt;" advances by 2 + 2 = 4.
    i += length + 2;
  }
  return out;
}

// Gives a plain double for finite text and the tagged ["n", ...] form otherwise. Empty or
// unreadable text becomes NaN, as JavaScript's Number() would make it of garbage.
QJsonValue NumberFromText(QStringView raw) {
  const QString text = raw.trimmed().toString();
  const QJsonArray nan{QStringLiteral("n"), QStringLiteral("NaN")};
  if (text == u"NaN") return nan;
  if (text == u"Infinity" || text == u"+Infinity") {
    return QJsonArray{QStringLiteral("n"), QStringLiteral("Infinity")};
  }
  if (text == u"-Infinity") return QJsonArray{QStringLiteral("n"), QStringLiteral("-Infinity")};

  const std::string ascii = text.toStdString();
  // from_chars takes "inf" and "nan" spellings and no "+", neither of which String(number)
  // writes; only a plain decimal after an optional sign is read.
  const bool negative = !ascii.empty() && ascii[0] == '-';
  const std::size_t first = !ascii.empty() && (ascii[0] == '+' || ascii[0] == '-') ? 1 : 0;
  if (first >= ascii.size() ||
      !(std::isdigit(static_cast<unsigned char>(ascii[first])) || ascii[first] == '.')) {
    return nan;
  }
  double value = 0;
  const char* end = ascii.data() + ascii.size();
  const auto result = std::from_chars(ascii.data() + first, end, value);
  // Trailing characters make the whole text NaN, for example "12px" or "1 2".
  if (result.ptr != end) return nan;
  if (result.ec == std::errc::result_out_of_range) {
    // Too large becomes an infinity and too small a zero, as a JavaScript reader would have it.
    const std::size_t ePos = ascii.find_first_of("eE");
    // The sign of the exponent decides which way the range was left: "1e-400" gives 0, and
    // "-1e400" gives ["n", "-Infinity"].
    const bool tiny =
        ePos != std::string::npos && ePos + 1 < ascii.size() && ascii[ePos + 1] == '-';
    if (tiny) return negative ? -0.0 : 0.0;
    return QJsonArray{QStringLiteral("n"),
                      negative ? QStringLiteral("-Infinity") : QStringLiteral("Infinity")};
  }
  if (result.ec != std::errc()) return nan;
  // QJsonValue keeps integral doubles as integers itself (and folds -0 into 0, as String does).
  return negative ? -value : value;
}

// A recursive descent reader over UTF-16 text. Every read checks bounds; the first failure is
// kept with its offset and unwinds the parse.
class Reader {
 public:
  // Holds a reference to `text`, so the string must outlive the Reader; ParseInvoke and ParseValue
  // keep it in scope.
  explicit Reader(const QString& text) : m_text(text) {}

  std::optional<InvokeCall> ReadInvoke() {
    SkipSpace();
    const qsizetype start = m_pos;
    if (!LookingAt(u"<invoke") || !(AtEnd(m_pos + 7) || EndsName(m_text[m_pos + 7]))) {
      return Fail(u"request does not start with <invoke", m_pos);
    }
    Tag tag;
    if (!ReadStartTag(tag)) return std::nullopt;
    if (!tag.hasName) return Fail(u"invoke has no name attribute", start);
    InvokeCall call;
    call.name = tag.name;
    if (!tag.selfClosing) {
      SkipSpace();
      if (LookingAt(u"<arguments") && !AtEnd(m_pos + 10) && EndsName(m_text[m_pos + 10])) {
        Tag arguments;
        if (!ReadStartTag(arguments)) return std::nullopt;
        if (!arguments.selfClosing) {
          while (true) {
            SkipSpace();
            // Any end tag stops the loop, and ReadEndTag then checks that it is the right one.
            if (LookingAt(u"</")) break;
            std::optional<QJsonValue> value = ReadValue(0);
            if (!value) return std::nullopt;
            call.arguments.append(*value);
          }
          if (!ReadEndTag(u"arguments")) return std::nullopt;
        }
        SkipSpace();
      }
      if (!ReadEndTag(u"invoke")) return std::nullopt;
    }
    // Only whitespace may follow the closing tag.
    if (!ExpectEnd()) return std::nullopt;
    return call;
  }

  // Reads exactly one value element, with optional whitespace around it and nothing else.
  std::optional<QJsonValue> ReadNode() {
    SkipSpace();
    std::optional<QJsonValue> value = ReadValue(0);
    if (!value || !ExpectEnd()) return std::nullopt;
    return value;
  }

  void Report(InvokeParseError* error) const {
    if (!error) return;
    error->description = m_error;
    error->offset = static_cast<int>(m_errorOffset);
  }

 private:
  struct Tag {
    QString element;
    QString name;  // the "name" attribute of invoke
    QString id;    // the "id" attribute of property
    bool hasName = false;
    bool hasId = false;
    bool selfClosing = false;
  };

  // Only the first failure is kept, so the failures of callers unwinding after it do not overwrite
  // it. It returns nullopt_t so that functions returning an optional can return it directly.
  std::nullopt_t Fail(QStringView what, qsizetype offset) {
    if (m_error.isEmpty()) {
      m_error = what.toString();
      m_errorOffset = offset;
    }
    return std::nullopt;
  }

  bool AtEnd(qsizetype pos) const { return pos >= m_text.size(); }
  // Compares from m_pos onward; near the end of the text this is just false.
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
      // The value ends at the next matching quote. A quote inside the value can only be written as
      // a reference, which is decoded after the end has been found.
      const qsizetype valueEnd = m_text.indexOf(quote, valueStart);
      if (valueEnd < 0) {
        Fail(u"unterminated attribute value", m_pos);
        return false;
      }
      m_pos = valueEnd + 1;
      const QString value =
          DecodeReferences(QStringView(m_text).sliced(valueStart, valueEnd - valueStart));
      // Only name and id are kept, each from its first occurrence; other attributes and repeats
      // are read and dropped.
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
    // The name is matched as a prefix and '>' is required after optional whitespace. "</arguments
    // >" is accepted, and "</argumentsX>" fails at the '>' check.
    if (!LookingAt(u"</") || !QStringView(m_text).sliced(m_pos + 2).startsWith(element)) {
      Fail(QStringLiteral("expected </") + element.toString() + QStringLiteral(">"), start);
      return false;
    }
    m_pos += 2 + element.size();
    SkipSpace();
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
    // Trace: with the text after the opening tag being a<string>b</string>c</string>, the inner
    // open raises the count to 1. The first close lowers it to 0, and the second close is
    // returned, so the value is a<string>b</string>c.
    int open = 0;
    qsizetype pos = from;
    while (true) {
      pos = m_text.indexOf(u'<', pos);
      if (pos < 0) return -1;
      const QStringView rest = QStringView(m_text).sliced(pos);
      if (rest.startsWith(u"</string")) {
        // "</string" is 8 characters, and only whitespace may come between it and '>'.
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
        qsizetype tagEnd = pos + 7;
        while (!AtEnd(tagEnd) && m_text[tagEnd] != u'>' && m_text[tagEnd] != u'<') ++tagEnd;
        // A self-closed <string/> inside the text opens nothing, since the character before its
        // '>' is '/'.
        if (!AtEnd(tagEnd) && m_text[tagEnd] == u'>' && m_text[tagEnd - 1] != u'/') ++open;
      }
      ++pos;
    }
  }

  // Reads one value element at m_pos and returns it in the tagged form. Depth counts the
  // containers around it, so the limit applies to parsing as it does to encoding.
  std::optional<QJsonValue> ReadValue(int depth) {
    const qsizetype start = m_pos;
    if (AtEnd(m_pos)) return Fail(u"expected a value, input ends", m_pos);
    if (m_text[m_pos] != u'<') return Fail(u"expected a value element", m_pos);
    if (LookingAt(u"</")) return Fail(u"unexpected end tag", m_pos);
    Tag tag;
    if (!ReadStartTag(tag)) return std::nullopt;
    const QString& element = tag.element;

    // These may be written self-closed or as an empty pair, as in <null/> or <null></null>.
    if (element == u"null" || element == u"true" || element == u"false" ||
        element == u"undefined") {
      if (!tag.selfClosing) {
        SkipSpace();
        if (!ReadEndTag(element)) return std::nullopt;
      }
      if (element == u"null") return QJsonValue(QJsonValue::Null);
      if (element == u"true") return QJsonValue(true);
      if (element == u"false") return QJsonValue(false);
      return QJsonArray{QStringLiteral("u")};
    }
    if (element == u"string") {
      // <string/> is the empty string.
      if (tag.selfClosing) return QString();
      qsizetype closeEnd = 0;
      const qsizetype close = FindStringClose(m_pos, &closeEnd);
      if (close < 0) return Fail(u"unterminated <string>", start);
      const QString text = DecodeReferences(QStringView(m_text).sliced(m_pos, close - m_pos));
      m_pos = closeEnd;
      return text;
    }
    // A date is read as its number text, exactly like a number.
    if (element == u"number" || element == u"date") {
      if (tag.selfClosing) return NumberFromText({});
      // The number text runs to the next "<"; a "<" that starts something other than the matching
      // end tag fails in ReadEndTag.
      const qsizetype close = m_text.indexOf(u'<', m_pos);
      if (close < 0) {
        return Fail(QStringLiteral("unterminated <") + element + QStringLiteral(">"), start);
      }
      const QJsonValue number = NumberFromText(QStringView(m_text).sliced(m_pos, close - m_pos));
      m_pos = close;
      if (!ReadEndTag(element)) return std::nullopt;
      return number;
    }
    if (element == u"array" || element == u"object") {
      // The check sits before any member is read, so no deeper call to ReadValue starts once the
      // limit is reached.
      if (depth >= kMaxDepth) return Fail(u"values nested too deeply", start);
      const bool isObject = element == u"object";
      // Array property ids are ignored and elements keep their order of appearance:
      // <array><property id="5"> still gives element 0.
      QJsonArray out{isObject ? QStringLiteral("o") : QStringLiteral("a")};
      if (tag.selfClosing) return out;
      while (true) {
        SkipSpace();
        if (LookingAt(u"</")) break;
        const qsizetype propertyStart = m_pos;
        Tag property;
        if (!ReadStartTag(property)) return std::nullopt;
        if (property.element != u"property") {
          return Fail(QStringLiteral("expected <property> in <") + element + QStringLiteral(">"),
                      propertyStart);
        }
        if (isObject && !property.hasId) {
          return Fail(u"object property has no id", propertyStart);
        }
        // An empty or self-closed property reads as undefined.
        QJsonValue value = QJsonArray{QStringLiteral("u")};  // an empty property holds nothing
        if (!property.selfClosing) {
          SkipSpace();
          if (!LookingAt(u"</")) {
            std::optional<QJsonValue> inner = ReadValue(depth + 1);
            if (!inner) return std::nullopt;
            value = *inner;
            SkipSpace();
          }
          if (!ReadEndTag(u"property")) return std::nullopt;
        }
        if (isObject) out.append(property.id);
        out.append(value);
      }
      if (!ReadEndTag(element)) return std::nullopt;
      return out;
    }
    // Any element name not handled above ends the parse with its name in the error.
    return Fail(QStringLiteral("unknown value element <") + element + QStringLiteral(">"), start);
  }

  // A reference to the text being read.
  const QString& m_text;
  qsizetype m_pos = 0;
  QString m_error;
  qsizetype m_errorOffset = 0;
};

}  // namespace

QString EncodeInvoke(const QString& name, const QJsonArray& taggedArguments) {
  QString out = QStringLiteral("<invoke name=\"");
  AppendEscaped(out, name);
  out += u"\" returntype=\"xml\"><arguments>";
  for (const QJsonValue& argument : taggedArguments) AppendValue(out, argument, 0);
  out += u"</arguments></invoke>";
  return out;
}

QString EncodeValue(const QJsonValue& tagged) {
  QString out;
  AppendValue(out, tagged, 0);
  return out;
}

// `error` is filled only on failure and may be null.
std::optional<InvokeCall> ParseInvoke(const QString& request, InvokeParseError* error) {
  Reader reader(request);
  std::optional<InvokeCall> call = reader.ReadInvoke();
  if (!call) reader.Report(error);
  return call;
}

std::optional<QJsonValue> ParseValue(const QString& node, InvokeParseError* error) {
  Reader reader(node);
  std::optional<QJsonValue> value = reader.ReadNode();
  if (!value) reader.Report(error);
  return value;
}

}  // namespace flash
