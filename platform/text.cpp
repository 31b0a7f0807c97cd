// Text conversions and the registry's case rule, in portable code. Wide text
// is UTF-32 where wchar_t has 32 bits and UTF-16 where it has 16; invalid
// sequences become U+FFFD rather than being dropped.
#include "platform/text.h"

#include <algorithm>
#include <limits>

namespace Vantrel::Text {
namespace {

// Every decoding and encoding path below returns this for an invalid input, so one bad unit or
// byte becomes one character instead of vanishing.
constexpr char32_t kReplacement = 0xFFFD;
// Fixed at compile time; with a 32-bit wchar_t, surrogate pairs in wide text are not combined but
// replaced, since a pair means nothing in UTF-32.
constexpr bool kWideIsUtf16 = sizeof(wchar_t) == 2;

bool IsHighSurrogate(char32_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLowSurrogate(char32_t c) { return c >= 0xDC00 && c <= 0xDFFF; }
bool IsSurrogate(char32_t c) { return c >= 0xD800 && c <= 0xDFFF; }

char32_t CombineSurrogates(char32_t high, char32_t low) {
  // Callers check both ranges first. Example: high 0xD83D and low 0xDE00 give 0x10000 + 0xF400 +
  // 0x200 = 0x1F600.
  return 0x10000 + ((high - 0xD800) << 10) + (low - 0xDC00);
}

// Walks wide text as code points; lone surrogates become U+FFFD.
template <typename Visit>
void ForEachCodePoint(std::wstring_view text, Visit visit) {
  for (size_t i = 0; i < text.size(); ++i) {
    char32_t c = static_cast<char32_t>(text[i]);
    // The pair combines only when a low surrogate follows, and ++i consumes it; a high surrogate
    // at the end or before anything else falls to the replacement branch.
    if (kWideIsUtf16 && IsHighSurrogate(c) && i + 1 < text.size() &&
        IsLowSurrogate(static_cast<char32_t>(text[i + 1]))) {
      visit(CombineSurrogates(c, static_cast<char32_t>(text[++i])));
    } else if (IsSurrogate(c) || c > 0x10FFFF) {
      visit(kReplacement);
    } else {
      visit(c);
    }
  }
}

void AppendWide(std::wstring& out, char32_t c) {
  // The reverse of CombineSurrogates: 0x1F600 less 0x10000 is 0xF600, giving 0xD83D and then
  // 0xDE00; a 32-bit wchar_t stores the code point as one unit.
  if (kWideIsUtf16 && c >= 0x10000) {
    c -= 0x10000;
    out.push_back(static_cast<wchar_t>(0xD800 + (c >> 10)));
    out.push_back(static_cast<wchar_t>(0xDC00 + (c & 0x3FF)));
  } else {
    out.push_back(static_cast<wchar_t>(c));
  }
}

void AppendUtf8(std::string& out, char32_t c) {
  // The byte count follows the code point's range. Example: U+00E9 gives 0xC3 0xA9.
  // ForEachCodePoint never passes surrogates or values above 0x10FFFF here.
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (c >> 18)));
    out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

// Decodes one UTF-8 sequence at `pos`, advancing it; malformed, overlong and
// surrogate encodings yield U+FFFD and consume one byte.
char32_t DecodeUtf8(std::string_view utf8, size_t& pos) {
  auto byte = [&](size_t i) { return static_cast<unsigned char>(utf8[i]); };
  unsigned char lead = byte(pos);
  if (lead < 0x80) {
    ++pos;
    return lead;
  }
  // Lead bytes 0x80 to 0xC1 get length 0: continuation bytes, and 0xC0 and 0xC1, which could only
  // start overlong two-byte forms.
  size_t length = lead >= 0xF0 && lead <= 0xF4 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 ? 2 : 0;
  // Without this, leads 0xF5 to 0xFF would fall into the three-byte branch above.
  if (lead > 0xF4) length = 0;
  // A sequence cut off by the end of the text yields one U+FFFD, and decoding resumes at the next
  // byte.
  if (length == 0 || pos + length > utf8.size()) {
    ++pos;
    return kReplacement;
  }
  // 0x7F >> length keeps the lead's payload bits: 0x1F for two bytes, 0x0F for three, 0x07 for
  // four.
  char32_t c = lead & (0x7F >> length);
  for (size_t i = 1; i < length; ++i) {
    unsigned char next = byte(pos + i);
    // Only the lead is consumed, so the offending byte is read again as the start of the next
    // sequence.
    if ((next & 0xC0) != 0x80) {
      ++pos;
      return kReplacement;
    }
    c = (c << 6) | (next & 0x3F);
  }
  // Indexed by length. E0 80 80 decodes to 0, below 0x800, so it is overlong; F4 90 80 80 gives
  // 0x110000; ED A0 80 gives the surrogate 0xD800.
  static constexpr char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
  if (c < kSmallest[length] || c > 0x10FFFF || IsSurrogate(c)) {
    ++pos;
    return kReplacement;
  }
  pos += length;
  return c;
}

// Simple lower-case mapping of the alphabets with case that names meet:
// Latin (basic, Latin-1, Extended-A, Extended Additional), Greek, Cyrillic,
// Armenian, Roman numerals, circled and fullwidth Latin letters. The table is
// fixed here, not taken from the locale, so every process and machine
// compares names alike.
char32_t LowerChar(char32_t c) {
  // In these blocks capitals sit at even offsets from `first` with their lower case just after, so
  // a match maps to c + 1.
  auto evenToOdd = [c](char32_t first, char32_t last) {
    return c >= first && c <= last && ((c - first) % 2 == 0);
  };
  if (c < 0x80) return (c >= 'A' && c <= 'Z') ? c + 32 : c;
  // 0xD7 is skipped because it is not a letter; for example, 0xC9 becomes 0xE9.
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return c + 32;
  if (c == 0x130) return 'i';
  if (evenToOdd(0x100, 0x12F) || evenToOdd(0x132, 0x137) || evenToOdd(0x139, 0x148) ||
      evenToOdd(0x14A, 0x177) || evenToOdd(0x179, 0x17E))
    return c + 1;
  // Its lower case 0xFF lies in Latin-1, outside the pair pattern.
  if (c == 0x178) return 0xFF;
  if (c == 0x386) return 0x3AC;
  // For example, 0x388 becomes 0x3AD.
  if (c >= 0x388 && c <= 0x38A) return c + 37;
  if (c == 0x38C) return 0x3CC;
  if (c == 0x38E || c == 0x38F) return c + 63;
  // 0x3A2 lies outside both ranges; 0x391 becomes 0x3B1.
  if ((c >= 0x391 && c <= 0x3A1) || (c >= 0x3A3 && c <= 0x3AB)) return c + 32;
  // 0x400 to 0x40F map to 0x450 to 0x45F; the next line maps 0x410 to 0x42F to 0x430 to 0x44F.
  if (c >= 0x400 && c <= 0x40F) return c + 80;
  if (c >= 0x410 && c <= 0x42F) return c + 32;
  if (evenToOdd(0x460, 0x481) || evenToOdd(0x48A, 0x4BF) || evenToOdd(0x4D0, 0x52F)) return c + 1;
  if (c >= 0x531 && c <= 0x556) return c + 48;
  if (evenToOdd(0x1E00, 0x1E95) || evenToOdd(0x1EA0, 0x1EFF)) return c + 1;
  // 0x2160 becomes 0x2170, 0x24B6 becomes 0x24D0, and 0xFF21 becomes 0xFF41.
  if (c >= 0x2160 && c <= 0x216F) return c + 16;
  if (c >= 0x24B6 && c <= 0x24CF) return c + 26;
  if (c >= 0xFF21 && c <= 0xFF3A) return c + 32;
  // Every mapping yields one code point, so folding never changes the number of code points.
  return c;
}

}  // namespace

std::string ToUtf8(std::wstring_view text) {
  std::string out;
  // Exact for ASCII text; other text grows the string as needed.
  out.reserve(text.size());
  ForEachCodePoint(text, [&](char32_t c) { AppendUtf8(out, c); });
  return out;
}

std::wstring FromUtf8(std::string_view utf8) {
  std::wstring out;
  out.reserve(utf8.size());
  // DecodeUtf8 always advances pos by at least one, so the loop ends.
  for (size_t pos = 0; pos < utf8.size();) AppendWide(out, DecodeUtf8(utf8, pos));
  return out;
}

std::vector<uint8_t> ToUtf16LeZ(std::wstring_view text) {
  std::vector<uint8_t> out;
  out.reserve(text.size() * 2 + 2);
  auto unit = [&out](char32_t u) {
    out.push_back(static_cast<uint8_t>(u & 0xFF));
    out.push_back(static_cast<uint8_t>(u >> 8));
  };
  ForEachCodePoint(text, [&](char32_t c) {
    // Always UTF-16 whatever the width of wchar_t, so both kinds of platform produce the same
    // bytes.
    if (c >= 0x10000) {
      c -= 0x10000;
      unit(0xD800 + (c >> 10));
      unit(0xDC00 + (c & 0x3FF));
    } else {
      unit(c);
    }
  });
  // The terminator is written even for empty text, so "" gives the two bytes 0, 0.
  unit(0);
  return out;
}

std::wstring FromUtf16Le(const uint8_t* data, size_t size) {
  std::wstring out;
  // Null data gives empty text whatever the size.
  if (!data) return out;
  // Integer division drops an odd trailing byte.
  size_t units = size / 2;
  auto at = [data](size_t i) {
    return static_cast<char32_t>(data[2 * i] | (data[2 * i + 1] << 8));
  };
  out.reserve(units);
  for (size_t i = 0; i < units; ++i) {
    char32_t c = at(i);
    // The text stops at the first zero unit, so a REG_SZ terminator and anything after it are left
    // out.
    if (c == 0) break;
    if (IsHighSurrogate(c) && i + 1 < units && IsLowSurrogate(at(i + 1))) {
      AppendWide(out, CombineSurrogates(c, at(++i)));
    } else {
      AppendWide(out, IsSurrogate(c) ? kReplacement : c);
    }
  }
  return out;
}

std::wstring FoldCase(std::wstring_view text) {
  std::wstring out;
  out.reserve(text.size());
  // Lone surrogates reach LowerChar already turned into U+FFFD.
  ForEachCodePoint(text, [&](char32_t c) { AppendWide(out, LowerChar(c)); });
  return out;
}

// Both sides are folded whole before comparing: "ÉTÉ" equals "été".
bool EqualsNoCase(std::wstring_view a, std::wstring_view b) { return FoldCase(a) == FoldCase(b); }

int32_t LeadingInteger(std::wstring_view text) {
  size_t position = 0;
  // Blanks are the space and \t through \r.
  while (position < text.size() &&
         (text[position] == L' ' || (text[position] >= L'\t' && text[position] <= L'\r')))
    ++position;
  bool negative = false;
  // Only one sign is read: for "--5" the second '-' is no digit, so the result is 0.
  if (position < text.size() && (text[position] == L'+' || text[position] == L'-'))
    negative = text[position++] == L'-';
  int64_t value = 0;
  // The cap is one above INT32_MAX so that "-2147483648" can reach INT32_MIN after negation.
  constexpr int64_t kLimit = int64_t{std::numeric_limits<int32_t>::max()} + 1;
  for (; position < text.size() && text[position] >= L'0' && text[position] <= L'9'; ++position)
    value = std::min(kLimit, value * 10 + (text[position] - L'0'));
  if (negative) return static_cast<int32_t>(-value);
  // Positive values stop at INT32_MAX: "99999999999" gives 2147483647.
  return static_cast<int32_t>(std::min<int64_t>(value, std::numeric_limits<int32_t>::max()));
}

}  // namespace Vantrel::Text
