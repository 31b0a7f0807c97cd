// Date texts of LastTime and LastCheckUpdate.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "bankassist/app/datetext.h"

namespace Vantrel {
namespace {

// Feeds ReadDateText one text per case and compares the result with the expected fields, or with
// nothing. Accepted texts give the year, month and day followed by a time with seconds. They may
// include a weekday, leading zeros and extra spaces around or between the parts. Anything else
// gives nothing: a day the calendar lacks such as 29 February 2015, month 13, hour 24, a missing
// seconds part, trailing text, another layout, or a number too large to hold.
struct DateCase {
  const char* label;
  std::wstring text;
  std::optional<DateTextFields> expected;
};

class DateTextTest : public ::testing::TestWithParam<DateCase> {};

TEST_P(DateTextTest, ReadsTheMomentOrNothing) { EXPECT_EQ(ReadDateText(GetParam().text), GetParam().expected); }

constexpr DateTextFields kMarch5{2014, 3, 5, 10, 32, 50};

INSTANTIATE_TEST_SUITE_P(
    Texts, DateTextTest,
    ::testing::Values(
        DateCase{"WithWeekday", L"2014年3月5日 星期三 10:32:50", kMarch5},
        DateCase{"WithoutWeekday", L"2014年3月5日 10:32:50", kMarch5},
        DateCase{"LeadingZeros", L"2014年03月05日 星期三 10:32:50", kMarch5},
        DateCase{"SurroundingSpaces", L" 2014年3月5日  10:32:50 ", kMarch5},
        DateCase{"Midnight", L"2026年12月31日 星期四 0:00:00", DateTextFields{2026, 12, 31, 0, 0, 0}},
        DateCase{"LeapDay", L"2016年2月29日 23:59:59", DateTextFields{2016, 2, 29, 23, 59, 59}},
        DateCase{"PageDefault", L"无", std::nullopt},
        DateCase{"Empty", L"", std::nullopt},
        DateCase{"NoLeapDay", L"2015年2月29日 10:00:00", std::nullopt},
        DateCase{"Month13", L"2014年13月5日 10:32:50", std::nullopt},
        DateCase{"Hour24", L"2014年3月5日 24:00:00", std::nullopt},
        DateCase{"MissingSeconds", L"2014年3月5日 10:32", std::nullopt},
        DateCase{"TrailingText", L"2014年3月5日 10:32:50 下午", std::nullopt},
        DateCase{"OtherForm", L"2014/3/5 10:32:50", std::nullopt},
        DateCase{"HugeNumber", L"2014年99999999999月5日 10:32:50", std::nullopt}),
    [](const auto& info) { return std::string(info.param.label); });

}  // namespace
}  // namespace Vantrel
