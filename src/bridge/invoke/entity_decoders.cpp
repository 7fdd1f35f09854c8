/*
 * Turns XML entity references back into characters in two ways. DecodeEntities matches a fixed
 * named entity, or hands the text between "&#" and the next ";" to ParseCodePoint, and gives up at
 * the first reference it cannot read. DecodeEntitiesTolerantly decodes a reference only when its
 * ";" lies in a short window and its body names a valid code point. Otherwise it copies the text
 * as it is.
 */
#include "bridge/invoke/entity_decoders.h"

#include <algorithm>
#include <cctype>

namespace bridge {
namespace {

constexpr char32_t kMaxCodePoint = 0x10FFFF;

// The value of one digit in the given base, or -1 when it is no digit there: 'a' gives 10 in base
// 16 but -1 in base 10.
int DigitValue(QChar c, int base) {
  const char16_t u = c.unicode();
  int value = -1;
  if (u >= u'0' && u <= u'9') {
    value = u - u'0';
  } else if (u >= u'a' && u <= u'f') {
    value = u - u'a' + 10;
  } else if (u >= u'A' && u <= u'F') {
    value = u - u'A' + 10;
  }
  return value < base ? value : -1;
}

// Integer conversion in the host's traditional form: leading spaces, an optional sign, then
// decimal digits or hexadecimal ones after "$", "x", "X", "0x" or "0X". Nothing may follow the
// digits. Values beyond the code point range are rejected while reading, so no overflow.
std::optional<char32_t> ParseCodePoint(QStringView text) {
  qsizetype i = 0;
  while (i < text.size() && text[i] == u' ') ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) {
    negative = text[i] == u'-';
    ++i;
  }
  int base = 10;
  if (i < text.size() && (text[i] == u'$' || text[i] == u'x' || text[i] == u'X')) {
    base = 16;
    ++i;
  } else if (i + 1 < text.size() && text[i] == u'0' &&
             (text[i + 1] == u'x' || text[i + 1] == u'X')) {
    base = 16;
    i += 2;
  }
  // A prefix or sign with no digits after it, such as "0x" or "-", is rejected. A lone "0" has no
  // room for an "x" and reads as decimal zero.
  if (i == text.size()) return std::nullopt;
  char32_t value = 0;
  for (; i < text.size(); ++i) {
    const int digit = DigitValue(text[i], base);
    if (digit < 0) return std::nullopt;
    // Each step is checked before the next multiply, so value stays at most 0x10FFFF * 16 + 15 and
    // fits in char32_t.
    value = value * base + digit;
    if (value > kMaxCodePoint) return std::nullopt;
  }
  // A minus sign is allowed only on zero: "-0" reads as 0, and "-65" fails.
  if (negative && value != 0) return std::nullopt;
  return value;
}

}  // namespace

std::optional<QString> DecodeEntities(const QString& input, vorn::Error* error) {
  QString output;
  output.reserve(input.size());
  const qsizetype size = input.size();
  qsizetype i = 0;
  while (i < size) {
    const QChar c = input[i];
    if (c != u'&') {
      output.append(c);
      ++i;
      continue;
    }
    const qsizetype amp = i;
    const QStringView rest = QStringView(input).mid(amp + 1);
    // fail reports the "&" and the character after it, or just "&" at the end of the input, and
    // abandons the whole decode.
    auto fail = [&]() -> std::optional<QString> {
      vorn::Error::Set(error, QStringLiteral("Invalid HTML encoded character (%1) at position %2")
                                  .arg(QStringView(input).mid(amp, 2).toString())
                                  .arg(amp));
      return std::nullopt;
    };
    auto named = [&](QStringView entity, QChar replacement) {
      if (!rest.startsWith(entity)) return false;
      output.append(replacement);
      i = amp + 1 + entity.size();
      return true;
    };
    // At the end of the input next is u'\0', which matches no case, so a trailing "&" fails.
    const char16_t next = rest.isEmpty() ? u'\0' : rest[0].unicode();
    bool ok = false;
    switch (next) {
      case u'a':
        ok = named(u"amp;", u'&');
        break;
      case u'l':
        ok = named(u"lt;", u'<');
        break;
      case u'g':
        ok = named(u"gt;", u'>');
        break;
      case u'q':
        ok = named(u"quot;", u'"');
        break;
      case u'#': {
        const qsizetype start = amp + 2;
        // For "&#x41;", start points at "x" and end at ";". ParseCodePoint reads "x41" as 65, "A"
        // is appended, and i moves past the ";".
        qsizetype end = input.indexOf(u';', start);
        if (end < 0) end = size;
        const std::optional<char32_t> code =
            ParseCodePoint(QStringView(input).mid(start, end - start));
        if (code) {
          // Written as the code unit(s) it names, a lone surrogate included.
          if (QChar::requiresSurrogates(*code)) {
            output.append(QChar(QChar::highSurrogate(*code)));
            output.append(QChar(QChar::lowSurrogate(*code)));
          } else {
            output.append(QChar(static_cast<char16_t>(*code)));
          }
          // When no ";" was found, end is size, so i passes the end and the loop stops.
          i = end + 1;
          ok = true;
        }
        break;
      }
      default:
        break;
    }
    if (!ok) return fail();
  }
  return output;
}

QString DecodeEntitiesTolerantly(QStringView text) {
  // Text without "&" is returned as a copy, with no scan.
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
    const qsizetype length = ahead.indexOf(u';');
    // With no ";" inside the window, the "&" is ordinary text.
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
      // Every character must be an ASCII digit of the chosen base, so signs, spaces or other
      // prefixes leave the reference as text.
      bool ok = !number.isEmpty();
      for (const QChar d : number) {
        const char16_t u = d.unicode();
        ok = ok && u < 128 && (hex ? std::isxdigit(u) : std::isdigit(u));
      }
      if (ok) {
        const uint parsed = number.toUInt(&ok, hex ? 16 : 10);
        const bool valid =
            ok && parsed != 0 && parsed <= kMaxCodePoint && !(parsed >= 0xD800 && parsed <= 0xDFFF);
        if (valid) code = parsed;
      }
    }
    if (code == 0) {
      out += c;
      ++i;
      continue;
    }
    // fromUcs4 writes a supplementary code point as a surrogate pair. i then skips "&", the body
    // and ";", which is 6 characters for "&#x41;".
    out += QString::fromUcs4(&code, 1);
    i += length + 2;
  }
  return out;
}

}  // namespace bridge
