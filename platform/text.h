// Text conversions between the encodings the system meets: UTF-8 (the
// configuration, JSON on the bridge, Linux paths), wide text (the program's
// own strings) and UTF-16LE bytes (registry data as Windows keeps it).
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Vantrel::Text {

std::string ToUtf8(std::wstring_view text);
std::wstring FromUtf8(std::string_view utf8);   // invalid bytes become U+FFFD

// UTF-16LE bytes with a terminating zero, as REG_SZ data is stored.
std::vector<uint8_t> ToUtf16LeZ(std::wstring_view text);
// Reads UTF-16LE bytes up to the first zero character or the end; an odd
// trailing byte is ignored.
std::wstring FromUtf16Le(const uint8_t* data, size_t size);

// Case folding for names the system compares without regard to case
// (registry keys and values): simple lower-casing of each character.
std::wstring FoldCase(std::wstring_view text);
bool EqualsNoCase(std::wstring_view a, std::wstring_view b);

// A number as the Windows C runtime's _wtoi reads it: leading blanks, an
// optional sign, then decimal digits up to the first other character; 0 when
// there are none. Too large a number is held at the nearest 32-bit limit.
int32_t LeadingInteger(std::wstring_view text);

}  // namespace Vantrel::Text
