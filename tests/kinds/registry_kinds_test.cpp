/*
 * Tests the registry check-and-fix kind and the COM control kind against a temporary sysroot. In
 * these tests 2 marks a match or a successful repair, and -2 a mismatch or a refusal. Each
 * parameterized registry case optionally seeds the value Val under HKLM\Software\Bank\Assist. It
 * then runs Check and then Fix on the same entry and compares what is stored afterwards with the
 * expected value. A Fix that returns 2 must also leave Check passing. The other tests cover the
 * spellings of root names, creating a missing key, the DisableRegistryTools policy that gates
 * BeginCheck, and the COM kind's registration and Flags value.
 */
#include "bankassist/engine/checkfix/kinds/registry_kinds.h"

#include <gtest/gtest.h>

#include <optional>

#include "tests/kinds/kind_test_support.h"
#include "tests/support/sysroot.h"

namespace Vantrel::Assistant {
namespace {

using Testing::Entry;

// Subkey without its root; MakeEntry prefixes it with "HKLM\\", so the value the test seeds and
// the value the entry names are the same one.
constexpr wchar_t kKey[] = L"Software\\Bank\\Assist";

// Little-endian DWORD bytes, as the registry stores them: 0x1203 becomes {0x03, 0x12, 0x00, 0x00}.
std::vector<uint8_t> Dword(uint32_t v) { return {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)}; }
// String data is encoded through Text::ToUtf16LeZ, so string cases compare the exact stored bytes,
// terminator handling included.
std::vector<uint8_t> Sz(const std::wstring& s) { return Text::ToUtf16LeZ(s); }

// A raw registry value: its type and its bytes, as GetRegValue reads them back.
struct Stored {
  uint32_t type;
  std::vector<uint8_t> data;
};

// One registry entry: the value stored beforehand (none: missing), the
// entry, what Check gives, what Fix gives and what is stored afterwards.
struct RegistryCase {
  const char* name;
  std::optional<Stored> before;
  // Passed to the entry unchanged; an empty mask is still sent as an attribute.
  std::string type, value, mask;
  int32_t check;
  int32_t fix;
  // When after is empty the expected final value is before, and that may itself be missing.
  std::optional<Stored> after;   // none: as before
};

class RegistryKindTest : public testing::TestWithParam<RegistryCase> {
 protected:
  // Builds a fresh entry on each call, always naming the value Val, so Check and Fix see identical
  // input.
  ConfigEntry MakeEntry() const {
    const RegistryCase& c = GetParam();
    return Entry("HKLM\\Software\\Bank\\Assist", {{"type", c.type}, {"name", "Val"}, {"value", c.value}, {"mask", c.mask}});
  }
  Testing::TempSysroot root_;
  CheckFixRegistry kind_;
};

TEST_P(RegistryKindTest, ChecksAndRepairsTheValue) {
  const RegistryCase& c = GetParam();
  // With no before value nothing is written, so the case starts with Val missing.
  if (c.before) Testing::SetRegValue(Reg::LocalMachine(), kKey, L"Val", c.before->type, c.before->data);
  EXPECT_EQ(kind_.Check(MakeEntry()), c.check);
  EXPECT_EQ(kind_.Fix(MakeEntry()), c.fix);
  // Example: PresenceMissingCannotBeRepaired has neither after nor before, so Val must still be
  // missing after the failed Fix.
  std::optional<Stored> expected = c.after ? c.after : c.before;
  Stored now{};
  bool present = Testing::GetRegValue(Reg::LocalMachine(), kKey, L"Val", &now.type, &now.data);
  // ASSERT, not EXPECT, so that expected is never dereferenced when it is empty.
  ASSERT_EQ(present, expected.has_value());
  if (present) {
    EXPECT_EQ(now.type, expected->type);
    EXPECT_EQ(now.data, expected->data);
  }
  // A reported repair must hold: checking again has to pass.
  if (c.fix == 2) {
    EXPECT_EQ(kind_.Check(MakeEntry()), 2);
  }
}

// 511 characters pass and 512 fail, so these two strings pin the size limit of string data.
const std::wstring k511(511, L'x'), k512(512, L'x');
// Two hex digits per byte: HexOf(4096) is 8192 characters that decode to 4096 bytes of 0xAB.
std::string HexOf(size_t bytes) {
  std::string hex;
  for (size_t i = 0; i < bytes; ++i) hex += "ab";
  return hex;
}
const std::string kHex4096 = HexOf(4096);

// Worked cases: 0x1200 masked with 255 gives 0, not 3, so Check fails, and Fix replaces only the
// masked bits, giving 0x1203. "0x1FF" reads only its leading 0. A missing value is written in full
// (4660) even though the mask is 15. A stored REG_BINARY of five bytes fails as a DWORD. "01zz02"
// stops at the bad pair, so Fix writes {0x01}. With an empty type only the value's presence and
// size are checked, and Fix returns -2.
INSTANTIATE_TEST_SUITE_P(
    Cases, RegistryKindTest,
    testing::Values(
        RegistryCase{"DwordMaskedEqual", Stored{Reg::REG_DWORD, Dword(0x1203)}, "reg_dword", "3", "255", 2, 2, {}},
        RegistryCase{"DwordMaskedRepairKeepsOtherBits", Stored{Reg::REG_DWORD, Dword(0x1200)}, "reg_dword", "3",
                     "255", -2, 2, Stored{Reg::REG_DWORD, Dword(0x1203)}},
        RegistryCase{"DwordValueReadsLeadingDigitsOnly", std::nullopt, "reg_dword", "0x1FF", "255", -2, 2,
                     Stored{Reg::REG_DWORD, Dword(0)}},
        RegistryCase{"DwordMissingFullValue", std::nullopt, "reg_dword", " +4660", "15", -2, 2,
                     Stored{Reg::REG_DWORD, Dword(4660)}},
        RegistryCase{"DwordOfOtherType", Stored{Reg::REG_SZ, Sz(L"3")}, "reg_dword", "3", "", -2, -2, {}},
        RegistryCase{"DwordTooLarge", Stored{Reg::REG_BINARY, {3, 0, 0, 0, 0}}, "reg_dword", "3", "", -2, -2, {}},
        RegistryCase{"DwordNegative", Stored{Reg::REG_DWORD, Dword(0xFFFFFFFF)}, "reg_dword", "-1", "", 2, 2, {}},
        RegistryCase{"StringEqual", Stored{Reg::REG_SZ, Sz(L"银行")}, "reg_sz", "银行", "", 2, 2, {}},
        RegistryCase{"StringIsCaseSensitive", Stored{Reg::REG_SZ, Sz(L"ABC")}, "reg_sz", "abc", "", -2, 2,
                     Stored{Reg::REG_SZ, Sz(L"abc")}},
        RegistryCase{"ExpandStringCounts", Stored{Reg::REG_EXPAND_SZ, Sz(L"%x%")}, "reg_sz", "%x%", "", 2, 2, {}},
        RegistryCase{"String511Fits", Stored{Reg::REG_SZ, Sz(k511)}, "reg_sz", Text::ToUtf8(k511), "", 2, 2, {}},
        RegistryCase{"String512DoesNotFit", Stored{Reg::REG_SZ, Sz(k512)}, "reg_sz", Text::ToUtf8(k512), "", -2, -2,
                     {}},
        RegistryCase{"StringMissingWritten", std::nullopt, "reg_sz", "on", "", -2, 2, Stored{Reg::REG_SZ, Sz(L"on")}},
        RegistryCase{"StringOfOtherType", Stored{Reg::REG_DWORD, Dword(1)}, "reg_sz", "1", "", -2, -2, {}},
        RegistryCase{"BinaryMixedCase", Stored{Reg::REG_BINARY, {0x0A, 0x0B}}, "reg_binary", "0A0b", "", 2, 2, {}},
        RegistryCase{"BinaryLongerDiffers", Stored{Reg::REG_BINARY, {0x0A, 0x0B, 0x0C}}, "reg_binary", "0A0b", "", -2,
                     2, Stored{Reg::REG_BINARY, {0x0A, 0x0B}}},
        RegistryCase{"BinaryStopsAtBadPairAndOddEnd", std::nullopt, "reg_binary", "01zz02", "", -2, 2,
                     Stored{Reg::REG_BINARY, {0x01}}},
        RegistryCase{"Binary4096Fits", Stored{Reg::REG_BINARY, std::vector<uint8_t>(4096, 0xAB)}, "reg_binary",
                     kHex4096, "", 2, 2, {}},
        RegistryCase{"Binary4097DoesNotFit", Stored{Reg::REG_BINARY, std::vector<uint8_t>(4097, 0xAB)}, "reg_binary",
                     kHex4096, "", -2, -2, {}},
        RegistryCase{"BinaryOfOtherType", Stored{Reg::REG_DWORD, Dword(1)}, "reg_binary", "01000000", "", -2, -2, {}},
        RegistryCase{"Presence4096", Stored{Reg::REG_BINARY, std::vector<uint8_t>(4096)}, "", "", "", 2, -2, {}},
        RegistryCase{"Presence4097TooLarge", Stored{Reg::REG_BINARY, std::vector<uint8_t>(4097)}, "", "", "", -2, -2,
                     {}},
        RegistryCase{"PresenceMissingCannotBeRepaired", std::nullopt, "REG_DWORD", "1", "", -2, -2, {}}),
    [](const testing::TestParamInfo<RegistryCase>& info) { return info.param.name; });

// Tests that need no parameter; each one gets its own temporary sysroot.
class RegistryKeyTest : public testing::Test {
 protected:
  Testing::TempSysroot root_;
  CheckFixRegistry kind_;
};

// The value is written with an empty name, so entries without a "name" attribute check the key's
// default value. HKU here reads what was written to Reg::CurrentUser, and a "bit" attribute of 64
// does not change the outcome.
TEST_F(RegistryKeyTest, RootNamesSelectTheirHive) {
  Testing::SetRegValue(Reg::LocalMachine(), kKey, L"", Reg::REG_SZ, Sz(L"m"));
  Testing::SetRegValue(Reg::CurrentUser(), kKey, L"", Reg::REG_SZ, Sz(L"u"));
  EXPECT_EQ(kind_.Check(Entry("hkey_local_machine\\Software\\Bank\\Assist", {{"type", "reg_sz"}, {"value", "m"}})), 2);
  EXPECT_EQ(kind_.Check(Entry("HKU\\Software\\Bank\\Assist", {{"type", "reg_sz"}, {"value", "u"}})), 2);
  EXPECT_EQ(kind_.Check(Entry("HKCU\\Software\\Bank\\Assist", {{"type", "reg_sz"}, {"value", "u"}, {"bit", "64"}})), 2);
}

// A path that is only a root names no key, so Check and Fix both fail; an entry with no attributes
// on a key that does not exist also fails Check.
TEST_F(RegistryKeyTest, TextWithoutKeyFailsBothWays) {
  EXPECT_EQ(kind_.Check(Entry("HKLM", {{"type", "reg_sz"}, {"value", "x"}})), -2);
  EXPECT_EQ(kind_.Fix(Entry("HKLM", {{"type", "reg_sz"}, {"value", "x"}})), -2);
  EXPECT_EQ(kind_.Check(Entry("HKLM\\Software\\Missing", {})), -2);
}

// Fix creates the intermediate subkeys New and Deep, and the following Check passes.
TEST_F(RegistryKeyTest, RepairCreatesTheKey) {
  EXPECT_EQ(kind_.Fix(Entry("HKCU\\Software\\New\\Deep", {{"type", "reg_dword"}, {"name", "On"}, {"value", "1"}})), 2);
  EXPECT_EQ(kind_.Check(Entry("HKCU\\Software\\New\\Deep", {{"type", "reg_dword"}, {"name", "On"}, {"value", "1"}})), 2);
}

// A DWORD of 2 blocks BeginCheck until BeginFix succeeds. A DWORD of 0 does not block, and neither
// does a REG_SZ "1".
TEST_F(RegistryKeyTest, DisabledRegistryToolsBlockUntilRepaired) {
  const wchar_t* policies = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Policies\\System";
  Testing::SetRegDword(Reg::CurrentUser(), policies, L"DisableRegistryTools", 2);
  EXPECT_EQ(kind_.BeginCheck(), -2);
  EXPECT_EQ(kind_.BeginFix(), 2);
  EXPECT_EQ(kind_.BeginCheck(), 2);
  Testing::SetRegDword(Reg::CurrentUser(), policies, L"DisableRegistryTools", 0);
  EXPECT_EQ(kind_.BeginCheck(), 2);
  Testing::SetRegValue(Reg::CurrentUser(), policies, L"DisableRegistryTools", Reg::REG_SZ, Sz(L"1"));
  EXPECT_EQ(kind_.BeginCheck(), 2);
}

// Registers the control through the default value of the CLSID's InprocServer32 key, and sets its
// Flags under the current user's Ext\Settings key.
class ComKindTest : public testing::Test {
 protected:
  // Must match the CLSID spelled out in the paths used by Register and SetFlags.
  static constexpr char kClsid[] = "{11111111-2222-3333-4444-555555555555}";
  void Register(const std::string& file) {
    Testing::SetRegValue(Reg::ClassesRoot(), L"CLSID\\{11111111-2222-3333-4444-555555555555}\\InprocServer32", L"",
                         Reg::REG_SZ, Sz(Text::FromUtf8(file)));
  }
  void SetFlags(uint32_t flags) {
    Testing::SetRegDword(Reg::CurrentUser(),
                         L"Software\\Microsoft\\Windows\\CurrentVersion\\Ext\\Settings\\"
                         L"{11111111-2222-3333-4444-555555555555}",
                         L"Flags", flags);
  }
  Testing::TempSysroot root_;
  CheckFixCOM kind_;
};

// An unregistered control gives -2 from Check and -1 from Fix, and registering a path to a file
// that does not exist still gives -2.
TEST_F(ComKindTest, MissingControlIsNotInstalledAndNotRepairedHere) {
  EXPECT_EQ(kind_.Check(Entry(kClsid)), -2);
  EXPECT_EQ(kind_.Fix(Entry(kClsid)), -1);
  Register(root_ / "missing.ocx");
  EXPECT_EQ(kind_.Check(Entry(kClsid)), -2);
}

// With the file present, a missing Flags value or Flags 0 passes. Flags 1 gives -3, Fix then
// returns 2 and Check passes again, and Fix on an enabled control also returns 2.
TEST_F(ComKindTest, DisabledControlIsEnabledAgain) {
  root_.WriteFile("ctl.ocx", "MZ");
  Register(root_ / "ctl.ocx");
  EXPECT_EQ(kind_.Check(Entry(kClsid)), 2);
  SetFlags(0);
  EXPECT_EQ(kind_.Check(Entry(kClsid)), 2);
  SetFlags(1);
  EXPECT_EQ(kind_.Check(Entry(kClsid)), -3);
  EXPECT_EQ(kind_.Fix(Entry(kClsid)), 2);
  EXPECT_EQ(kind_.Check(Entry(kClsid)), 2);
  EXPECT_EQ(kind_.Fix(Entry(kClsid)), 2);
}

}  // namespace
}  // namespace Vantrel::Assistant
