// Text conversions: well-formed text round-trips; broken input becomes
// U+FFFD instead of vanishing or running past the end.
#include <gtest/gtest.h>

#include <string>

#include "platform/text.h"

namespace Vantrel::Text {
namespace {

struct Utf8Case {
  const char* label;
  std::string utf8;
  std::wstring wide;
};

class Utf8Test : public ::testing::TestWithParam<Utf8Case> {};

TEST_P(Utf8Test, DecodesToTheExpectedWideText) { EXPECT_EQ(FromUtf8(GetParam().utf8), GetParam().wide); }

// Each byte that cannot start or finish a valid sequence becomes its own U+FFFD. The truncated
// sequence leaves 2 bytes and gives 2 replacements, the overlong 2, and the encoded surrogate 3.
INSTANTIATE_TEST_SUITE_P(
    Inputs, Utf8Test,
    ::testing::Values(Utf8Case{"Ascii", "QL1", L"QL1"},
                      Utf8Case{"Chinese", "岚川银行", L"岚川银行"},
                      Utf8Case{"OutsideTheBmp", "\xF0\x9F\x98\x80", L"\U0001F600"},
                      Utf8Case{"TruncatedSequence", "a\xE5\xB2", L"a\uFFFD\uFFFD"},
                      Utf8Case{"StrayContinuation", "\x80z", L"\uFFFDz"},
                      Utf8Case{"Overlong", "\xC0\xAF", L"\uFFFD\uFFFD"},
                      Utf8Case{"EncodedSurrogate", "\xED\xA0\x80", L"\uFFFD\uFFFD\uFFFD"}),
    [](const auto& info) { return std::string(info.param.label); });

// ToUtf16LeZ appends a two-byte zero, and FromUtf16Le stops there, so the round trip gives the
// text unchanged.
TEST(TextTest, WellFormedTextRoundTripsThroughEveryEncoding) {
  const std::wstring text = L"岚川 QL2 \U0001F600 无";
  EXPECT_EQ(FromUtf8(ToUtf8(text)), text);
  std::vector<uint8_t> bytes = ToUtf16LeZ(text);
  ASSERT_GE(bytes.size(), 2u);
  EXPECT_EQ(bytes[bytes.size() - 2], 0);
  EXPECT_EQ(bytes[bytes.size() - 1], 0);
  EXPECT_EQ(FromUtf16Le(bytes.data(), bytes.size()), text);
}

TEST(TextTest, Utf16LeKeepsSurrogatePairsAndEncodesLittleEndian) {
  // The character outside the BMP becomes a surrogate pair, each unit low byte first. An empty
  // string is only the 2-byte terminator.
  EXPECT_EQ(ToUtf16LeZ(L"\U0001F600"), (std::vector<uint8_t>{0x3D, 0xD8, 0x00, 0xDE, 0, 0}));
  EXPECT_EQ(ToUtf16LeZ(L""), (std::vector<uint8_t>{0, 0}));
}

// Reading stops at the first zero unit, so b is dropped, and an odd trailing byte is also dropped.
// A high surrogate followed by x becomes U+FFFD then x. A null pointer gives empty text even with
// a length of 4.
TEST(TextTest, Utf16LeReadingStopsAtZeroOddByteOrLoneSurrogate) {
  const uint8_t stopped[] = {'a', 0, 0, 0, 'b', 0};
  EXPECT_EQ(FromUtf16Le(stopped, sizeof stopped), L"a");
  const uint8_t odd[] = {'a', 0, 'b'};
  EXPECT_EQ(FromUtf16Le(odd, sizeof odd), L"a");
  const uint8_t lone[] = {0x3D, 0xD8, 'x', 0};
  EXPECT_EQ(FromUtf16Le(lone, sizeof lone), L"\uFFFDx");
  EXPECT_EQ(FromUtf16Le(nullptr, 4), L"");
}

// Folding covers ASCII, Latin-1, Latin Extended, Greek, Cyrillic and fullwidth letters.
// EqualsNoCase also requires equal length.
TEST(TextTest, FoldCaseLowersTheAlphabetsNamesUse) {
  EXPECT_EQ(FoldCase(L"Software\\CLASSES"), L"software\\classes");
  EXPECT_EQ(FoldCase(L"ÀÉÎÕÜ ĀŁŽ ΑΩ АЯЁ ＡＺ"), L"àéîõü āłž αω аяё ａｚ");
  // Characters without case, and × (which sits among the capitals), stay.
  EXPECT_EQ(FoldCase(L"岚川×1_"), L"岚川×1_");
  EXPECT_TRUE(EqualsNoCase(L"AutoScan", L"AUTOSCAN"));
  EXPECT_FALSE(EqualsNoCase(L"AutoScan", L"AutoScans"));
}

struct IntegerCase {
  const char* name;
  const wchar_t* text;
  int32_t value;
};
// Gtest prints the case name on failure instead of the raw struct.
void PrintTo(const IntegerCase& c, std::ostream* out) { *out << c.name; }

class LeadingIntegerTest : public ::testing::TestWithParam<IntegerCase> {};

// Leading blanks are skipped, then an optional sign and digits up to the first non-digit. No
// digits gives 0, and overflow clamps to 2147483647 or -2147483648.
TEST_P(LeadingIntegerTest, ReadsAsTheWindowsRuntimeDoes) {
  EXPECT_EQ(LeadingInteger(GetParam().text), GetParam().value);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, LeadingIntegerTest,
    ::testing::Values(IntegerCase{"Plain", L"128", 128}, IntegerCase{"LeadingBlanks", L" \t42", 42},
                      IntegerCase{"Signed", L"-7", -7}, IntegerCase{"TrailingText", L"12abc", 12},
                      IntegerCase{"NoDigits", L"abc", 0}, IntegerCase{"Empty", L"", 0},
                      IntegerCase{"Overflow", L"99999999999", 2147483647},
                      IntegerCase{"NegativeOverflow", L"-99999999999", -2147483647 - 1}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace Vantrel::Text
