/*
 * Tests the compatibility list, a REG_BINARY value named UserFilter under the browser-emulation
 * key, using registry helpers that work against the per-test sysroot. Some tests call
 * AddToCompatibilityList and inspect the stored bytes. Others build lists in memory with
 * CompatListWithDomain and check CompatListContains and ReadCompatListEntries. The layout the
 * checks rely on is a 24-byte header and then the entries. The header holds the entry count at
 * offsets 8 and 20 and, at offset 12, the value's size minus 12. Each entry has 16 fixed bytes, a
 * 2-byte character count and UTF-16 text.
 */
#include "bankassist/system/compat_list.h"

#include <gtest/gtest.h>

#include "platform/registry.h"
#include "tests/support/sysroot.h"

namespace Vantrel::System {
namespace {

constexpr wchar_t kKey[] = L"Software\\Microsoft\\Internet Explorer\\BrowserEmulation\\ClearableListData";

// Reads a little-endian 32-bit word at byte offset `at`.
uint32_t U32(const std::vector<uint8_t>& v, size_t at) {
  return uint32_t(v[at]) | uint32_t(v[at + 1]) << 8 | uint32_t(v[at + 2]) << 16 | uint32_t(v[at + 3]) << 24;
}

class CompatListTest : public testing::Test {
 protected:
  std::vector<uint8_t> Stored(Reg::HKEY root = Reg::CurrentUser()) {
    Reg::Key key;
    std::vector<uint8_t> data;
    uint32_t type = 0;
    // A missing key gives an empty vector, which the tests use to show that nothing was written.
    if (Reg::OpenKey(root, kKey, Reg::KEY_READ, key.put()) != ERROR_SUCCESS) return data;
    Reg::QueryValueBytes(key.get(), L"UserFilter", &type, &data);
    return data;
  }
  void Store(const std::vector<uint8_t>& data, Reg::HKEY root = Reg::CurrentUser()) {
    Reg::Key key;
    ASSERT_EQ(Reg::CreateKey(root, kKey, Reg::KEY_ALL_ACCESS, key.put()), ERROR_SUCCESS);
    ASSERT_EQ(Reg::SetValue(key.get(), L"UserFilter", Reg::REG_BINARY, data.data(), uint32_t(data.size())),
              ERROR_SUCCESS);
  }
  std::vector<uint8_t> ListOf(std::initializer_list<const wchar_t*> domains) {
    std::vector<uint8_t> list;
    // Each domain is added to the result of the previous add, starting from an empty value.
    for (const wchar_t* d : domains) list = CompatListWithDomain(list, d);
    return list;
  }

  Testing::TempSysroot root_;
};

TEST_F(CompatListTest, FirstAddWritesHeaderAndOneEntry) {
  ASSERT_TRUE(AddToCompatibilityList(L"bank.com.cn"));   // 11 characters
  std::vector<uint8_t> v = Stored();
  // 24 header bytes plus one 40-byte entry: 16 fixed bytes, the 2-byte length 11, and 22 bytes for
  // 11 UTF-16 characters.
  ASSERT_EQ(v.size(), 64u);
  const uint32_t header[] = {0x00001F41, 0xBAAD0853, 1, 52, 1, 1};
  for (size_t i = 0; i < 6; ++i) EXPECT_EQ(U32(v, 4 * i), header[i]) << "header word " << i;
  EXPECT_EQ(U32(v, 24), 12u);
  EXPECT_EQ(U32(v, 28), 0u);
  EXPECT_EQ(U32(v, 32), 0x01CE1A48u);
  EXPECT_EQ(U32(v, 36), 1u);
  EXPECT_EQ(v[40] | v[41] << 8, 11);
  EXPECT_EQ(v[42], 'b');
  EXPECT_EQ(v[43], 0);
  EXPECT_TRUE(IsInCompatibilityList(L"bank.com.cn"));
}

TEST_F(CompatListTest, ListedDomainInOtherCaseIsNotWrittenAgain) {
  Store(ListOf({L"Bank.Example"}));
  std::vector<uint8_t> before = Stored();
  EXPECT_TRUE(AddToCompatibilityList(L"BANK.example"));
  EXPECT_EQ(Stored(), before);
}

TEST_F(CompatListTest, FourthEntryIsAppendedAndOnlyCountersChange) {
  Store(ListOf({L"a.example", L"bb.example", L"ccc.example"}));
  std::vector<uint8_t> before = Stored();
  ASSERT_TRUE(AddToCompatibilityList(L"dddd.example"));
  std::vector<uint8_t> after = Stored();
  // The new 12-character entry takes 18 bytes plus 24 bytes of text; in the old bytes only the
  // count and size words change.
  ASSERT_EQ(after.size(), before.size() + 18 + 2 * 12);
  EXPECT_EQ(U32(after, 8), 4u);
  EXPECT_EQ(U32(after, 12), U32(before, 12) + 18 + 24);
  EXPECT_EQ(U32(after, 20), 4u);
  for (size_t i = 0; i < before.size(); ++i) {
    // Skips the count at 8, the size at 12 and the second count at 20.
    if ((i >= 8 && i < 16) || (i >= 20 && i < 24)) continue;
    ASSERT_EQ(after[i], before[i]) << "byte " << i;
  }
  EXPECT_EQ(ReadCompatListEntries(after).back().domain, u"dddd.example");
}

TEST_F(CompatListTest, EntryMatchesDomainsThatBeginWithIt) {
  std::vector<uint8_t> list = ListOf({L"bank.example"});
  EXPECT_TRUE(CompatListContains(list, L"bank.example"));
  // Matching ignores case and treats the entry as a prefix of the domain, so a longer ending
  // matches but a subdomain in front does not.
  EXPECT_TRUE(CompatListContains(list, L"BANK.EXAMPLE.cn"));
  EXPECT_FALSE(CompatListContains(list, L"bank.exampl"));
  EXPECT_FALSE(CompatListContains(list, L"www.bank.example"));
}

TEST_F(CompatListTest, MachineListIsReadWhenTheUserHasNone) {
  Store(ListOf({L"machine.example"}), Reg::LocalMachine());
  EXPECT_TRUE(IsInCompatibilityList(L"machine.example"));
  EXPECT_TRUE(AddToCompatibilityList(L"machine.example"));
  // A domain already on the machine list is not copied into a user list.
  EXPECT_TRUE(Stored().empty());   // nothing written for a listed domain
  ASSERT_TRUE(AddToCompatibilityList(L"user.example"));
  // The new user list holds only the new domain, not the machine's entries.
  EXPECT_EQ(ReadCompatListEntries(Stored()).size(), 1u);   // a list of the user's own
}

TEST_F(CompatListTest, ValueOfAnotherTypeIsReplacedByANewList) {
  Reg::Key key;
  ASSERT_EQ(Reg::CreateKey(Reg::CurrentUser(), kKey, Reg::KEY_ALL_ACCESS, key.put()), ERROR_SUCCESS);
  ASSERT_EQ(Reg::SetString(key.get(), L"UserFilter", L"x"), ERROR_SUCCESS);
  ASSERT_TRUE(AddToCompatibilityList(L"bank.example"));
  // The string value is not kept: the result is a fresh header plus one 42-byte entry for
  // "bank.example".
  EXPECT_EQ(Stored().size(), 24u + 18 + 24);
}

TEST_F(CompatListTest, BytesAfterTheCountedEntriesAreDroppedSoTheNewEntryIsFound) {
  std::vector<uint8_t> value = ListOf({L"one.example"});
  // Twenty bytes lie past the counted entries; the add rebuilds from what was counted, so the
  // result equals a clean two-entry list.
  value.insert(value.end(), {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                             0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF});
  std::vector<uint8_t> added = CompatListWithDomain(value, L"two.example");
  EXPECT_EQ(added, ListOf({L"one.example", L"two.example"}));
  EXPECT_TRUE(CompatListContains(added, L"two.example"));
}

TEST_F(CompatListTest, EmptyDomainIsNeitherAddedNorMatchedByEmptyEntries) {
  EXPECT_FALSE(AddToCompatibilityList(L""));
  std::vector<uint8_t> list = CompatListWithDomain({}, L"");
  // A list built with an empty domain must not match every domain.
  EXPECT_FALSE(CompatListContains(list, L"anything.example"));
}

// Values whose counts or lengths run past their end.
struct Malformed {
  const char* name;
  std::vector<uint8_t> (*make)(std::vector<uint8_t> valid);
  size_t readableEntries;
};

class CompatListMalformedTest : public testing::TestWithParam<Malformed> {};

TEST_P(CompatListMalformedTest, WalkStopsAtTheEndAndAddKeepsWhatWasRead) {
  std::vector<uint8_t> valid;
  // valid holds two 11-character entries: the header at 0..23, the first entry at 24..63 and the
  // second at 64..103.
  for (const wchar_t* d : {L"one.example", L"two.example"}) valid = CompatListWithDomain(valid, d);
  std::vector<uint8_t> value = GetParam().make(valid);
  bool complete = true;
  auto entries = ReadCompatListEntries(value, &complete);
  EXPECT_FALSE(complete);
  ASSERT_EQ(entries.size(), GetParam().readableEntries);
  EXPECT_FALSE(CompatListContains(value, L"new.example"));

  std::vector<uint8_t> added = CompatListWithDomain(value, L"new.example");
  auto after = ReadCompatListEntries(added, &complete);
  EXPECT_TRUE(complete);
  ASSERT_EQ(after.size(), GetParam().readableEntries + 1);
  EXPECT_EQ(after.back().domain, u"new.example");
  // The size word at offset 12 is recomputed to cover the rebuilt value.
  EXPECT_EQ(U32(added, 12), added.size() - 12);
  if (GetParam().readableEntries > 0) {
    EXPECT_EQ(after[0].domain, u"one.example");
  }
}

// Offset 80 is the low byte of the second entry's length (11 becomes 255), and 40 and 41 hold the
// first entry's length (it becomes 65535). 74 bytes stop 10 bytes into the second entry, and 20
// bytes end inside the header. A count of 200 with data for 2 still reads both.
INSTANTIATE_TEST_SUITE_P(
    Values, CompatListMalformedTest,
    testing::Values(
        Malformed{"CountTooLarge", [](std::vector<uint8_t> v) { v[8] = 200; return v; }, 2},
        Malformed{"LastLengthPastEnd", [](std::vector<uint8_t> v) { v[24 + 40 + 16] = 0xFF; return v; }, 1},
        Malformed{"FirstLengthPastEnd", [](std::vector<uint8_t> v) { v[24 + 16] = 0xFF, v[24 + 17] = 0xFF; return v; }, 0},
        Malformed{"CutInsideEntry", [](std::vector<uint8_t> v) { v.resize(24 + 40 + 10); return v; }, 1},
        Malformed{"CutInsideHeader", [](std::vector<uint8_t> v) { v.resize(20); return v; }, 0}),
    [](const testing::TestParamInfo<Malformed>& info) { return info.param.name; });

}  // namespace
}  // namespace Vantrel::System
