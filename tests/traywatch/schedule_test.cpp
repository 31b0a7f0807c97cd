/*
 * Tests when the tray companion decides that a scheduled check or update is due, and how it reads
 * the six schedule values from the settings key. Each part needs its switch at 0, a last time as a
 * date text like kLastCheckWithWeekday (with or without weekday) and a round of days. A part is
 * due once that many days have passed, and IsSomethingDue holds when either part is due. A value
 * that is missing, of the wrong type or unparsable makes its part not due, and reading never
 * creates the key.
 */
#include "traywatch/schedule.h"

#include <gtest/gtest.h>

#include "platform/registry.h"
#include "tests/support/sysroot.h"

namespace Vantrel::TrayWatch {
namespace {

// mktime reads the parts as local time, and tm_isdst -1 lets it settle daylight saving itself.
std::time_t LocalTime(int year, int month, int day, int hour, int minute, int second) {
  std::tm parts{};
  parts.tm_year = year - 1900;
  parts.tm_mon = month - 1;
  parts.tm_mday = day;
  parts.tm_hour = hour;
  parts.tm_min = minute;
  parts.tm_sec = second;
  parts.tm_isdst = -1;
  return std::mktime(&parts);
}

constexpr const wchar_t* kLastCheckWithWeekday = L"2013年11月5日 星期二 14:30:21";

// Only the check part is set; the optionals of the update part stay empty.
ScheduleSettings CheckOnly(int32_t autoScan, const std::wstring& lastTime, int32_t scanRound) {
  ScheduleSettings settings;
  settings.autoScan = autoScan;
  settings.lastTime = lastTime;
  settings.scanRound = scanRound;
  return settings;
}

ScheduleSettings WithUpdate(ScheduleSettings settings, int32_t autoUpdate,
                            const std::wstring& lastCheckUpdate, int32_t updateRound) {
  settings.autoUpdate = autoUpdate;
  settings.lastCheckUpdate = lastCheckUpdate;
  settings.updateRound = updateRound;
  return settings;
}

struct ScheduleCase {
  const char* name;
  ScheduleSettings settings;
  std::time_t now;
  bool due;
};
void PrintTo(const ScheduleCase& c, std::ostream* out) { *out << c.name; }

class ScheduleTest : public ::testing::TestWithParam<ScheduleCase> {};

TEST_P(ScheduleTest, DecidesWhetherSomethingIsDue) {
  EXPECT_EQ(IsSomethingDue(GetParam().settings, GetParam().now), GetParam().due);
}

std::vector<ScheduleCase> ScheduleCases() {
  // The three moments are seven days after kLastCheckWithWeekday to the second, one second short
  // of that, and the moment itself.
  const std::time_t sevenDaysLater = LocalTime(2013, 11, 12, 14, 30, 21);
  const std::time_t oneSecondEarlier = LocalTime(2013, 11, 12, 14, 30, 20);
  const std::time_t sameMoment = LocalTime(2013, 11, 5, 14, 30, 21);
  ScheduleSettings missingRound = CheckOnly(0, kLastCheckWithWeekday, 7);
  // reset leaves the optional empty, as when the value is absent from the store.
  missingRound.scanRound.reset();
  ScheduleSettings missingAutoScan = CheckOnly(0, kLastCheckWithWeekday, 7);
  missingAutoScan.autoScan.reset();
  // The check last run at 2013-11-05 14:30:21 with round 7 is due from 2013-11-12 14:30:21, and
  // AutoScan 1 switches it off. In the update cases the check ran that morning and is not due, so
  // the update decides alone. 2013-10-01 plus 30 days is 2013-10-31, before the 12th, so it is
  // due. 2013-10-20 plus 30 days is the 19th, after the 12th, so it is not.
  return {
      {"CheckDueSevenDaysOn", CheckOnly(0, kLastCheckWithWeekday, 7), sevenDaysLater, true},
      {"CheckNotDueOneSecondBefore", CheckOnly(0, kLastCheckWithWeekday, 7), oneSecondEarlier,
       false},
      {"WithoutWeekdayReadsTheSame", CheckOnly(0, L"2013年11月5日 14:30:21", 7), sevenDaysLater,
       true},
      {"WithoutWeekdayNotDueEarlier", CheckOnly(0, L"2013年11月5日 14:30:21", 7),
       oneSecondEarlier, false},
      {"AutoScanOneIsNeverDue", CheckOnly(1, kLastCheckWithWeekday, 7),
       LocalTime(2023, 1, 1, 0, 0, 0), false},
      {"PeriodZeroIsDueAtOnce", CheckOnly(0, kLastCheckWithWeekday, 0), sameMoment, true},
      {"DateInTheFutureIsNotDue", CheckOnly(0, L"2013年11月8日 星期五 14:30:21", 1), sameMoment,
       false},
      {"PageDefaultTextIsNotDue", CheckOnly(0, L"无", 0), sevenDaysLater, false},
      {"DateMissingItsTimeIsNotDue", CheckOnly(0, L"2013年11月5日", 0), sevenDaysLater, false},
      {"MissingRoundIsNotDue", missingRound, sevenDaysLater, false},
      {"MissingAutoScanIsNotDue", missingAutoScan, sevenDaysLater, false},
      {"UpdatePartAloneIsDue",
       WithUpdate(CheckOnly(0, L"2013年11月12日 星期二 09:00:00", 7), 0,
                  L"2013年10月1日 星期二 08:00:00", 30),
       sevenDaysLater, true},
      {"UpdatePartNotDueBeforeItsRound",
       WithUpdate(CheckOnly(0, L"2013年11月12日 星期二 09:00:00", 7), 0,
                  L"2013年10月20日 星期日 08:00:00", 30),
       sevenDaysLater, false},
      {"AutoUpdateOneIsNeverDue",
       WithUpdate(CheckOnly(1, kLastCheckWithWeekday, 7), 1, L"2013年10月1日 星期二 08:00:00", 1),
       sevenDaysLater, false},
      {"NothingStored", ScheduleSettings{}, sevenDaysLater, false},
  };
}

// ValuesIn takes the cases once at instantiation, and the lambda names each test after its case.
INSTANTIATE_TEST_SUITE_P(Settings, ScheduleTest, ::testing::ValuesIn(ScheduleCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// The six values come from the key the main program writes; the test only
// reads it and treats a value of the wrong type as one it cannot read.
class ScheduleStoreTest : public ::testing::Test {
 protected:
  // The key is created or opened with full access so that the helpers can write into it.
  void SetUp() override {
    ASSERT_EQ(Reg::CreateKey(Reg::CurrentUser(), kSettingsKey, Reg::KEY_ALL_ACCESS, key_.put()),
              ERROR_SUCCESS);
  }
  // An ASSERT inside a void helper ends only the helper, not the test.
  void SetNumber(const wchar_t* name, uint32_t value) {
    ASSERT_EQ(Reg::SetDword(key_.get(), name, value), ERROR_SUCCESS);
  }
  void SetText(const wchar_t* name, const wchar_t* text) {
    ASSERT_EQ(Reg::SetString(key_.get(), name, text), ERROR_SUCCESS);
  }

  static constexpr const wchar_t* kSettingsKey = L"Software\\Vantrel\\Korvath\\Settings";
  Testing::TempSysroot sysroot_;
  // key_ is declared after sysroot_, so it is closed before the sysroot goes.
  Reg::Key key_;
};

TEST_F(ScheduleStoreTest, ReadsTheSixValuesOfTheSharedKey) {
  SetNumber(L"AutoScan", 0);
  SetText(L"LastTime", kLastCheckWithWeekday);
  SetNumber(L"ScanRound", 7);
  SetNumber(L"AutoUpdate", 1);
  SetText(L"LastCheckUpdate", L"2013年10月1日 08:00:00");
  SetNumber(L"UpdateRound", 30);
  ScheduleSettings settings = ReadScheduleSettings();
  EXPECT_EQ(settings.autoScan, 0);
  EXPECT_EQ(settings.lastTime, std::wstring(kLastCheckWithWeekday));
  EXPECT_EQ(settings.scanRound, 7);
  EXPECT_EQ(settings.autoUpdate, 1);
  EXPECT_EQ(settings.lastCheckUpdate, std::wstring(L"2013年10月1日 08:00:00"));
  EXPECT_EQ(settings.updateRound, 30);
  // AutoUpdate 1 switches the update part off, so this result comes from the check part, seven
  // days after LastTime.
  EXPECT_TRUE(IsSomethingDue(settings, LocalTime(2013, 11, 12, 14, 30, 21)));
}

TEST_F(ScheduleStoreTest, ValueOfTheWrongTypeMakesItsPartNotDue) {
  SetNumber(L"AutoScan", 0);
  SetText(L"LastTime", kLastCheckWithWeekday);
  // ScanRound is stored as text rather than as a number.
  SetText(L"ScanRound", L"7");
  ScheduleSettings settings = ReadScheduleSettings();
  EXPECT_FALSE(settings.scanRound);
  // Without a round, the check part stays not due even weeks later, and the update part holds
  // nothing.
  EXPECT_FALSE(IsSomethingDue(settings, LocalTime(2014, 1, 1, 0, 0, 0)));
}

TEST(ScheduleStore, MissingKeyIsNotDueAndIsNotCreated) {
  Testing::TempSysroot sysroot;
  // A fresh sysroot holds no settings, so every value reads as absent.
  EXPECT_FALSE(IsSomethingDue(ReadScheduleSettings(), LocalTime(2014, 1, 1, 0, 0, 0)));
  Reg::Key key;
  // Even the parent key "Software\\Vantrel" is absent afterwards, so reading created nothing on
  // the way.
  EXPECT_EQ(Reg::OpenKey(Reg::CurrentUser(), L"Software\\Vantrel", Reg::KEY_READ, key.put()),
            ERROR_FILE_NOT_FOUND);
}

}  // namespace
}  // namespace Vantrel::TrayWatch
