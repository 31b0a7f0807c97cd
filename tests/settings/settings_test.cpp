// The four profile operations over the registry: defaults, the type rules,
// the key path the main program creates and the tray companion never does.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "bankassist/app/settings.h"
#include "platform/paths.h"
#include "platform/registry.h"
#include "tests/support/sysroot.h"

namespace Vantrel::Testing {
namespace {

namespace fs = std::filesystem;
// Exercises the profile read and write calls of two settings objects, the main program's and the
// tray companion's, against a fresh temporary sysroot for each test. Both map kSettingsSection to
// this key under the current user. The main program creates the key when it uses it and can write,
// while the tray companion only reads, and its reads of a missing profile create no hive file.
// Reads return the given default when the value is missing, stored with another type, too long for
// a given buffer, or when the hive cannot be read.
constexpr std::wstring_view kKeyPath = L"Software\\Vantrel\\Korvath\\Settings";

class SettingsTest : public ::testing::Test {
 protected:
  TempSysroot sysroot_;
  // Members are initialised in declaration order, so sysroot_ exists before these references are
  // taken.
  const CSettingsProfile& main_ = MainProgramSettings();
  const CSettingsProfile& tray_ = TrayCompanionSettings();

  static bool KeyExists() {
    Reg::Key key;
    return Reg::OpenKey(Reg::CurrentUser(), kKeyPath, Reg::KEY_READ, key.put()) == ERROR_SUCCESS;
  }
};

TEST_F(SettingsTest, BothProgramsUseTheProfileKey) {
  EXPECT_EQ(main_.SectionPath(kSettingsSection), kKeyPath);
  EXPECT_EQ(tray_.SectionPath(kSettingsSection), kKeyPath);
}

TEST_F(SettingsTest, AFreshProfileReadsDefaultsAndOnlyTheMainProgramCreatesTheKey) {
  EXPECT_EQ(tray_.GetProfileInt(kSettingsSection, L"CloseToTray", 0), 0);
  EXPECT_EQ(tray_.GetProfileString(kSettingsSection, L"LastTime", L"无"), L"无");
  // Reads through the tray companion leave no hive file behind.
  EXPECT_FALSE(fs::exists(Paths::UserHivePath()));

  EXPECT_EQ(main_.GetProfileInt(kSettingsSection, L"CloseToTray", 0), 0);
  // A single read through the main program is enough to create the key.
  EXPECT_TRUE(KeyExists());
}

TEST_F(SettingsTest, TheTrayCompanionReadsWhatTheMainProgramWroteButCannotWrite) {
  ASSERT_TRUE(main_.WriteProfileString(kSettingsSection, L"UserType", L"QL1"));
  ASSERT_TRUE(main_.WriteProfileInt(kSettingsSection, L"ScanRound", 7));
  EXPECT_EQ(tray_.GetProfileString(kSettingsSection, L"UserType", L"无"), L"QL1");
  // Value names match without regard to case.
  EXPECT_EQ(tray_.GetProfileInt(kSettingsSection, L"scanround", 0), 7);
  // Writes through the tray companion fail and leave the stored value as it was.
  EXPECT_FALSE(tray_.WriteProfileInt(kSettingsSection, L"ScanRound", 30));
  EXPECT_FALSE(tray_.WriteProfileString(kSettingsSection, L"UserType", L"QL2"));
  EXPECT_EQ(main_.GetProfileInt(kSettingsSection, L"ScanRound", 0), 7);
}

TEST_F(SettingsTest, ValuesRoundTripIncludingNegativeNumbersAndEmptyText) {
  ASSERT_TRUE(main_.WriteProfileInt(kSettingsSection, L"AutoUpdate", -1));
  EXPECT_EQ(main_.GetProfileInt(kSettingsSection, L"AutoUpdate", 0), -1);
  ASSERT_TRUE(main_.WriteProfileString(kSettingsSection, L"LastTime", L""));
  // Empty text is stored and read back as empty, not as the default.
  EXPECT_EQ(main_.GetProfileString(kSettingsSection, L"LastTime", L"无"), L"");
  ASSERT_TRUE(main_.WriteProfileString(kSettingsSection, L"LastTime", L"2014年3月5日 10:32:50"));
  EXPECT_EQ(main_.GetProfileString(kSettingsSection, L"LASTTIME", L"无"), L"2014年3月5日 10:32:50");
}

// A value stored with another type than the one asked for reads as the
// default.
struct Mismatch {
  const char* label;
  std::function<void(Reg::HKEY)> store;
};

class SettingsTypeMismatchTest : public SettingsTest, public ::testing::WithParamInterface<Mismatch> {};

TEST_P(SettingsTypeMismatchTest, ReadsAsTheDefault) {
  Reg::Key key;
  // The key is created directly so that a value can be stored with a type the profile calls would
  // not write.
  ASSERT_EQ(Reg::CreateKey(Reg::CurrentUser(), kKeyPath, Reg::KEY_ALL_ACCESS, key.put()),
            ERROR_SUCCESS);
  GetParam().store(key.get());
  EXPECT_EQ(main_.GetProfileInt(kSettingsSection, L"Value", 42), 42);
  EXPECT_EQ(main_.GetProfileString(kSettingsSection, L"Value", L"default"), L"default");
}

INSTANTIATE_TEST_SUITE_P(
    Types, SettingsTypeMismatchTest,
    ::testing::Values(
        Mismatch{"ExpandSz", [](Reg::HKEY key) { Reg::SetString(key, L"Value", L"7", Reg::REG_EXPAND_SZ); }},
        Mismatch{"Binary",
                 [](Reg::HKEY key) {
                   const uint8_t data[4] = {7, 0, 0, 0};
                   Reg::SetValue(key, L"Value", Reg::REG_BINARY, data, 4);
                 }},
        Mismatch{"DwordOfEightBytes",
                 [](Reg::HKEY key) {
                   // Only the first byte is 7 and the other seven are zero, and an eight-byte
                   // DWORD must still read as the default.
                   const uint8_t data[8] = {7};
                   Reg::SetValue(key, L"Value", Reg::REG_DWORD, data, 8);
                 }},
        Mismatch{"DwordOfTwoBytes",
                 [](Reg::HKEY key) {
                   // Two bytes are too short for a DWORD.
                   const uint8_t data[2] = {7};
                   Reg::SetValue(key, L"Value", Reg::REG_DWORD, data, 2);
                 }}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(SettingsTest, ANumberReadAsTextAndTextReadAsANumberGiveTheDefaults) {
  ASSERT_TRUE(main_.WriteProfileInt(kSettingsSection, L"AutoStart", 1));
  // A DWORD read as text gives the text default.
  EXPECT_EQ(main_.GetProfileString(kSettingsSection, L"AutoStart", L"无"), L"无");
  ASSERT_TRUE(main_.WriteProfileString(kSettingsSection, L"AutoStart", L"1"));
  // Text holding digits is not converted to a number.
  EXPECT_EQ(main_.GetProfileInt(kSettingsSection, L"AutoStart", 0), 0);
}

TEST_F(SettingsTest, AFixedBufferTakesTextThatFitsWithItsZeroAndNothingLonger) {
  // 259 characters plus the zero make 260 and fit a 260-unit buffer, while 260 characters would
  // need 261.
  ASSERT_TRUE(main_.WriteProfileString(kSettingsSection, L"Fits", std::wstring(259, L'x')));
  ASSERT_TRUE(main_.WriteProfileString(kSettingsSection, L"TooLong", std::wstring(260, L'x')));
  EXPECT_EQ(tray_.GetProfileString(kSettingsSection, L"Fits", L"无", 260), std::wstring(259, L'x'));
  // Text that does not fit is not cut short, and the default comes back instead.
  EXPECT_EQ(tray_.GetProfileString(kSettingsSection, L"TooLong", L"无", 260), L"无");
  // Without a buffer size the full text is returned.
  EXPECT_EQ(tray_.GetProfileString(kSettingsSection, L"TooLong", L"无"), std::wstring(260, L'x'));
}

TEST_F(SettingsTest, AnUnreadableHiveReadsAsDefaultsAndRefusesWrites) {
  std::string path = Paths::UserHivePath();
  fs::create_directories(fs::path(path).parent_path());
  const std::string garbage(4096, '\x13');
  // 4096 bytes of 0x13 are written over the hive path, giving a file the registry layer cannot
  // read.
  std::ofstream(path, std::ios::binary) << garbage;
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(main_.GetProfileInt(kSettingsSection, L"CloseToTray", 0), 0);
  EXPECT_EQ(tray_.GetProfileString(kSettingsSection, L"UserType", L"无"), L"无");
  EXPECT_FALSE(main_.WriteProfileInt(kSettingsSection, L"CloseToTray", 1));
  std::string message = ::testing::internal::GetCapturedStderr();
  // The message on standard error names the hive path.
  EXPECT_NE(message.find(path), std::string::npos);
  std::ifstream in(path, std::ios::binary);
  // The refused write leaves the damaged file untouched.
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), garbage);
}

}  // namespace
}  // namespace Vantrel::Testing
