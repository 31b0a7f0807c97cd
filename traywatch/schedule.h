// The log-on schedule test: is an automatic check of the computer or an
// automatic update check due, judged from the settings the main program keeps?
#pragma once
#include <cstdint>
#include <ctime>
#include <optional>
#include <string>

namespace Vantrel::TrayWatch {

// The six settings the test reads; a value that cannot be read is empty.
struct ScheduleSettings {
  std::optional<int32_t> autoScan;       // 0 = check automatically
  std::optional<std::wstring> lastTime;  // date text of the last check
  std::optional<int32_t> scanRound;      // days between checks
  std::optional<int32_t> autoUpdate;     // 0 = look for updates automatically
  std::optional<std::wstring> lastCheckUpdate;
  std::optional<int32_t> updateRound;
};

// Reads the six values from the shared settings key, never creating it.
ScheduleSettings ReadScheduleSettings();

// One part of the test: due when the automatic choice is 0 and the whole days
// since `lastText` (seconds / 3600 / 24, truncating) reach `round`. A part
// with a value missing, or whose date text does not read, is not due.
bool IsPartDue(std::optional<int32_t> automatic, const std::optional<std::wstring>& lastText,
               std::optional<int32_t> round, std::time_t now);

// Due when the check part or the update part is due.
bool IsSomethingDue(const ScheduleSettings& settings, std::time_t now);

}  // namespace Vantrel::TrayWatch
