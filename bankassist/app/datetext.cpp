// Date text of the settings: see datetext.h.
#include "bankassist/app/datetext.h"

#include <string>

namespace Vantrel {
namespace {

constexpr std::wstring_view kWeekday = L"星期";

// The ideographic space U+3000 counts as a blank as well as the ASCII space and tab.
bool IsSpace(wchar_t c) { return c == L' ' || c == L'\t' || c == L'\u3000'; }
bool IsDigit(wchar_t c) { return c >= L'0' && c <= L'9'; }

// A cursor over the text with the few steps the date form needs.
class Reader {
 public:
  explicit Reader(std::wstring_view text) : text_(text) {}

  void SkipSpaces() {
    while (pos_ < text_.size() && IsSpace(text_[pos_])) ++pos_;
  }
  bool Number(int* value, size_t maxDigits) {
    size_t start = pos_;
    long result = 0;
    while (pos_ < text_.size() && IsDigit(text_[pos_]) && pos_ - start < maxDigits)
      result = result * 10 + (text_[pos_++] - L'0');
    // Fails when no digit was read or when a digit follows the last one allowed, so "20145年" is
    // rejected rather than read as 2014; with at most four digits the result cannot overflow.
    if (pos_ == start || (pos_ < text_.size() && IsDigit(text_[pos_]))) return false;
    *value = static_cast<int>(result);
    return true;
  }
  bool Literal(wchar_t c) {
    if (pos_ >= text_.size() || text_[pos_] != c) return false;
    ++pos_;
    return true;
  }
  bool AtEnd() const { return pos_ == text_.size(); }

 private:
  std::wstring_view text_;
  size_t pos_ = 0;
};

bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int DaysInMonth(int year, int month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

bool IsRealMoment(const DateTextFields& f) {
  // The month range is tested before DaysInMonth runs, and && stops at the first failure, so its
  // table is never indexed out of range; the time fields need no lower bound because Number reads
  // only digits.
  return f.year >= 1 && f.month >= 1 && f.month <= 12 && f.day >= 1 &&
         f.day <= DaysInMonth(f.year, f.month) && f.hour <= 23 && f.minute <= 59 && f.second <= 60;
}

}  // namespace

std::optional<DateTextFields> ReadDateText(std::wstring_view text) {
  std::wstring plain(text);
  size_t weekday = plain.find(kWeekday);
  // Erases "星期" and the one character after it, so "2014年3月5日 星期三 10:32:50" becomes "2014年3月5日
  // 10:32:50", whose two blanks the SkipSpaces below consumes; only the first occurrence is
  // removed.
  if (weekday != std::wstring::npos) plain.erase(weekday, kWeekday.size() + 1);

  DateTextFields fields;
  Reader reader(plain);
  reader.SkipSpaces();
  // Each literal must follow its number directly: "2014 年" fails, because no blanks are skipped
  // inside the date or inside the time.
  bool read = reader.Number(&fields.year, 4) && reader.Literal(L'年') &&
              reader.Number(&fields.month, 2) && reader.Literal(L'月') &&
              reader.Number(&fields.day, 2) && reader.Literal(L'日');
  reader.SkipSpaces();
  read = read && reader.Number(&fields.hour, 2) && reader.Literal(L':') &&
         reader.Number(&fields.minute, 2) && reader.Literal(L':') &&
         reader.Number(&fields.second, 2);
  reader.SkipSpaces();
  if (!read || !reader.AtEnd() || !IsRealMoment(fields)) return std::nullopt;
  return fields;
}

}  // namespace Vantrel
