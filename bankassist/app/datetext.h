// Reading the date texts of the settings `LastTime` and `LastCheckUpdate`,
// which the page writes as local time in the Chinese form
// "2014年3月5日 星期三 10:32:50" (the weekday may be missing). Both programs
// read them with this one function.
//
// Threads: any.
#pragma once
#include <optional>
#include <string_view>

namespace Vantrel {

struct DateTextFields {
  int year = 0;
  int month = 0;   // 1..12
  int day = 0;     // 1..31, valid for the month
  int hour = 0;    // 0..23
  int minute = 0;  // 0..59
  int second = 0;  // 0..59, or 60 for a leap second
  bool operator==(const DateTextFields&) const = default;
};

// Removes the weekday ("星期" and the character after it), then reads year,
// month, day, hour, minute and second. Nothing when the text is not such a
// date (the page's default "无", an empty value, a damaged text) or names a
// moment that does not exist, so callers never act on a made-up date.
std::optional<DateTextFields> ReadDateText(std::wstring_view text);

}  // namespace Vantrel
