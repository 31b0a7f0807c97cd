#include "traywatch/schedule.h"

#include "bankassist/app/datetext.h"
#include "bankassist/app/settings.h"

namespace Vantrel::TrayWatch {
namespace {

// The date texts are read as into a buffer of 260 characters.
constexpr size_t kDateTextBuffer = 260;

// The profile functions answer a default for a value they cannot read; two
// different defaults tell a stored 0 from a missing value.
std::optional<int32_t> ReadNumber(std::wstring_view name) {
  const CSettingsProfile& settings = TrayCompanionSettings();
  int32_t value = settings.GetProfileInt(kSettingsSection, name, 0);
  if (value != 0) return value;
  if (settings.GetProfileInt(kSettingsSection, name, 1) == 0) return 0;
  return std::nullopt;
}

// An empty text is never a date, so it counts as not readable.
std::optional<std::wstring> ReadText(std::wstring_view name) {
  std::wstring text =
      TrayCompanionSettings().GetProfileString(kSettingsSection, name, L"", kDateTextBuffer);
  if (text.empty()) return std::nullopt;
  return text;
}

// The moment a date text names in local time, daylight saving left to the
// system; nothing when the text is not a date.
std::optional<std::time_t> LocalMoment(const std::wstring& text) {
  std::optional<DateTextFields> fields = ReadDateText(text);
  if (!fields) return std::nullopt;
  std::tm parts{};
  parts.tm_year = fields->year - 1900;
  parts.tm_mon = fields->month - 1;
  parts.tm_mday = fields->day;
  parts.tm_hour = fields->hour;
  parts.tm_min = fields->minute;
  parts.tm_sec = fields->second;
  parts.tm_isdst = -1;
  std::time_t moment = std::mktime(&parts);
  if (moment == static_cast<std::time_t>(-1)) return std::nullopt;
  return moment;
}

}  // namespace

ScheduleSettings ReadScheduleSettings() {
  ScheduleSettings settings;
  settings.autoScan = ReadNumber(L"AutoScan");
  settings.lastTime = ReadText(L"LastTime");
  settings.scanRound = ReadNumber(L"ScanRound");
  settings.autoUpdate = ReadNumber(L"AutoUpdate");
  settings.lastCheckUpdate = ReadText(L"LastCheckUpdate");
  settings.updateRound = ReadNumber(L"UpdateRound");
  return settings;
}

bool IsPartDue(std::optional<int32_t> automatic, const std::optional<std::wstring>& lastText,
               std::optional<int32_t> round, std::time_t now) {
  if (automatic != 0 || !lastText || !round) return false;
  std::optional<std::time_t> last = LocalMoment(*lastText);
  if (!last) return false;
  // Whole days, each division truncating. A date in the future gives a
  // negative count, which is never due.
  long long days = (static_cast<long long>(now) - static_cast<long long>(*last)) / 3600 / 24;
  return days >= *round;
}

bool IsSomethingDue(const ScheduleSettings& settings, std::time_t now) {
  return IsPartDue(settings.autoScan, settings.lastTime, settings.scanRound, now) ||
         IsPartDue(settings.autoUpdate, settings.lastCheckUpdate, settings.updateRound, now);
}

}  // namespace Vantrel::TrayWatch
