#include "storage/windows1252.h"

#include <iconv.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <QChar>
#include <QSysInfo>
#include <array>
#include <cerrno>
#include <cstring>
#include <memory>

namespace storage {
namespace {

constexpr char kCodePage[] = "WINDOWS-1252";
// QString's own byte order, so its storage goes to iconv as it lies in memory.
constexpr const char* kUtf16 =
    QSysInfo::ByteOrder == QSysInfo::LittleEndian ? "UTF-16LE" : "UTF-16BE";
constexpr char kReplacement = '?';

// One iconv conversion descriptor. Opened per call: it costs a microsecond once the C library
// has loaded the code page, and a descriptor of our own is never shared between threads.
class Converter {
 public:
  Converter(const char* to, const char* from) : m_cd(iconv_open(to, from)) {}
  ~Converter() {
    if (IsValid()) iconv_close(m_cd);
  }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;

  bool IsValid() const { return m_cd != reinterpret_cast<iconv_t>(-1); }

  // Converts until the input ends or iconv stops; 0, or the errno iconv stopped with.
  int Convert(const char** in, size_t* inLeft, char** out, size_t* outLeft) {
    const size_t result = iconv(m_cd, const_cast<char**>(in), inLeft, out, outLeft);
    return result == static_cast<size_t>(-1) ? errno : 0;
  }

 private:
  iconv_t m_cd;
};

// The C1 code points that stand for the bytes the code page leaves undefined. The C library
// refuses those bytes; Windows reads each as the code point of the same value and writes it
// back as that byte, and the files must round-trip the same way here. Asked of the converter
// rather than listed, so it follows whatever the C library defines.
bool IsUndefinedByteStandIn(char16_t unit) {
  static const std::array<bool, 32> kUndefined = [] {
    std::array<bool, 32> undefined{};
    Converter decoder(kUtf16, kCodePage);
    if (!decoder.IsValid()) return undefined;
    for (int i = 0; i < 32; ++i) {
      const char byte = static_cast<char>(0x80 + i);
      const char* in = &byte;
      size_t inLeft = 1;
      char16_t decoded = 0;
      char* out = reinterpret_cast<char*>(&decoded);
      size_t outLeft = sizeof decoded;
      undefined[i] = decoder.Convert(&in, &inLeft, &out, &outLeft) != 0;
    }
    return undefined;
  }();
  return unit >= 0x80 && unit < 0xA0 && kUndefined[unit - 0x80];
}

bool IsLineEnd(char16_t unit) { return unit == u'\r' || unit == u'\n'; }

// Copies text that is ASCII, which every code page shares, and with `stopAtLineEnds` not CR or
// LF either, up to the first unit that is not; returns where it stopped. This is the hot path
// of every save, and a save can be a megabyte. `out` must have room for 16 bytes wherever a
// block starts.
qsizetype CopyPlain(const char16_t* in, qsizetype i, qsizetype size, char*& out,
                    bool stopAtLineEnds) {
  char* to = out;
#if defined(__SSE2__)
  // SSE2, part of every x86-64, narrows 16 units at a time and finds the first one to stop at.
  const __m128i beyondAscii = _mm_set1_epi16(static_cast<short>(0xFF80));
  const __m128i zero = _mm_setzero_si128();
  // With no line ends to stop at, both look for 0x7FFF, which is no ASCII unit.
  const __m128i cr = _mm_set1_epi16(stopAtLineEnds ? '\r' : 0x7FFF);
  const __m128i lf = _mm_set1_epi16(stopAtLineEnds ? '\n' : 0x7FFF);
  const auto stops = [&](__m128i units) {
    const __m128i ascii = _mm_cmpeq_epi16(_mm_and_si128(units, beyondAscii), zero);
    const __m128i lineEnd = _mm_or_si128(_mm_cmpeq_epi16(units, cr), _mm_cmpeq_epi16(units, lf));
    return _mm_andnot_si128(lineEnd, ascii);  // all ones for a unit to copy
  };
  for (; i + 16 <= size; i += 16, to += 16) {
    const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i));
    const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i + 8));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to), _mm_packus_epi16(low, high));
    const auto plain =
        static_cast<unsigned>(_mm_movemask_epi8(_mm_packs_epi16(stops(low), stops(high))));
    if (plain != 0xFFFF) {
      const int copied = __builtin_ctz(~plain);  // the bytes past it are written over later
      out = to + copied;
      return i + copied;
    }
  }
#endif
  for (; i < size && in[i] < 0x80 && !(stopAtLineEnds && IsLineEnd(in[i])); ++i) {
    *to++ = static_cast<char>(in[i]);
  }
  out = to;
  return i;
}

// Widens ASCII up to the first byte beyond it; returns where it stopped.
qsizetype CopyAscii(const char* in, qsizetype i, qsizetype size, char16_t*& out) {
  for (; i < size && static_cast<unsigned char>(in[i]) < 0x80; ++i) *out++ = in[i];
  return i;
}

// Encodes one character beyond ASCII at a time. The converter is asked once per distinct
// character of the text; a save repeats the few it uses many times over.
class Encoder {
 public:
  bool IsValid() const { return m_iconv.IsValid(); }

  // Encodes the character at units[*i] and moves *i past it.
  void Encode(const char16_t* units, qsizetype* i, qsizetype size, char*& out) {
    const char16_t unit = units[*i];
    if (QChar::isSurrogate(unit)) {
      const bool pair =
          QChar::isHighSurrogate(unit) && *i + 1 < size && QChar::isLowSurrogate(units[*i + 1]);
      const qsizetype count = pair ? 2 : 1;
      *out++ = Convert(units + *i, count).value_or(kReplacement);
      *i += count;
      return;
    }
    if (!m_known) m_known = std::make_unique<char[]>(0x10000);  // zero: not asked yet
    char& known = m_known[unit];
    // No character beyond ASCII encodes to a zero byte, so zero can mean "not asked yet".
    if (known == 0) {
      known = Convert(&unit, 1).value_or(IsUndefinedByteStandIn(unit) ? static_cast<char>(unit)
                                                                      : kReplacement);
    }
    *out++ = known;
    ++*i;
  }

 private:
  // The byte for one character, or nullopt when the code page lacks it.
  std::optional<char> Convert(const char16_t* units, qsizetype count) {
    const char* in = reinterpret_cast<const char*>(units);
    size_t inLeft = static_cast<size_t>(count) * sizeof(char16_t);
    char byte = 0;
    char* out = &byte;
    size_t outLeft = 1;
    m_iconv.Convert(nullptr, nullptr, nullptr, nullptr);  // a refusal leaves no state behind
    if (m_iconv.Convert(&in, &inLeft, &out, &outLeft) != 0 || outLeft != 0) return std::nullopt;
    return byte;
  }

  Converter m_iconv{kCodePage, kUtf16};
  std::unique_ptr<char[]> m_known;
};

// Decodes one byte beyond ASCII at a time, asking the converter once per distinct byte.
class Decoder {
 public:
  bool IsValid() const { return m_iconv.IsValid(); }

  char16_t Decode(unsigned char byte) {
    char16_t& known = m_known[byte - 0x80];
    if (known == 0) {
      const char in[] = {static_cast<char>(byte)};
      const char* inAt = in;
      size_t inLeft = 1;
      char16_t unit = 0;
      char* out = reinterpret_cast<char*>(&unit);
      size_t outLeft = sizeof unit;
      m_iconv.Convert(nullptr, nullptr, nullptr, nullptr);
      const bool decoded = m_iconv.Convert(&inAt, &inLeft, &out, &outLeft) == 0 && outLeft == 0;
      known = decoded ? unit : byte;  // an undefined byte: the code point of the same value
    }
    return known;
  }

 private:
  Converter m_iconv{kUtf16, kCodePage};
  std::array<char16_t, 128> m_known{};  // zero: not asked yet
};

}  // namespace

std::optional<QByteArray> EncodeWindows1252(const QString& text, LineEnds lineEnds) {
  const auto* units = reinterpret_cast<const char16_t*>(text.utf16());
  const qsizetype size = text.size();
  const bool crLf = lineEnds == LineEnds::kCrLf;
  // One byte per character at most, or two per line end. Output never runs ahead of input by
  // more than that, which leaves CopyPlain its 16 bytes of room.
  QByteArray bytes(crLf ? 2 * size + 2 : size, Qt::Uninitialized);
  char* out = bytes.data();
  std::optional<Encoder> encoder;  // only text beyond ASCII needs one
  for (qsizetype i = CopyPlain(units, 0, size, out, crLf); i < size;
       i = CopyPlain(units, i, size, out, crLf)) {
    if (crLf && IsLineEnd(units[i])) {
      *out++ = '\r';
      *out++ = '\n';
      i += units[i] == u'\r' && i + 1 < size && units[i + 1] == u'\n' ? 2 : 1;
      continue;
    }
    if (!encoder) encoder.emplace();
    if (!encoder->IsValid()) return std::nullopt;
    encoder->Encode(units, &i, size, out);
  }
  if (crLf && size > 0 && !IsLineEnd(units[size - 1])) {
    *out++ = '\r';
    *out++ = '\n';
  }
  bytes.truncate(out - bytes.data());
  return bytes;
}

std::optional<QString> DecodeWindows1252(const QByteArray& bytes) {
  const qsizetype size = bytes.size();
  QString text(size, Qt::Uninitialized);  // one unit per byte
  auto* out = reinterpret_cast<char16_t*>(text.data());
  const char* in = bytes.constData();
  std::optional<Decoder> decoder;
  for (qsizetype i = CopyAscii(in, 0, size, out); i < size; i = CopyAscii(in, i, size, out)) {
    if (!decoder) decoder.emplace();
    if (!decoder->IsValid()) return std::nullopt;
    *out++ = decoder->Decode(static_cast<unsigned char>(in[i++]));
  }
  return text;
}

}  // namespace storage
