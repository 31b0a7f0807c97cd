/*
 * Tests the hosts kind. CompileHostPattern turns a host name into an RE2 pattern that finds hosts
 * lines mapping that name. CheckFixHost uses the pattern on etc/hosts in the sysroot. The calls
 * have to come in order: BeginCheck reads the file, and Check reports -2 for a host that a line
 * maps or 2 otherwise. Fix then takes a mapped host, and EndFix rewrites the file without the
 * chosen lines while keeping line ends and permissions. Without a readable file, or without a
 * BeginCheck first, Fix and EndFix return -2 and write nothing.
 */
#include "bankassist/engine/checkfix/kinds/host_kind.h"

#include <gtest/gtest.h>
#include <re2/re2.h>

#include <filesystem>

#include "platform/files.h"
#include "tests/kinds/kind_test_support.h"
#include "tests/support/sysroot.h"

namespace Vantrel::Assistant {
namespace {

using Testing::Entry;

struct LineCase {
  const char* name;
  const char* line;   // one hosts line, without its line end
  bool matches;
};

class HostPatternTest : public testing::TestWithParam<LineCase> {};

// The pattern as the kind searches it: in the text with a line feed before
// the first line and after the last.
TEST_P(HostPatternTest, FindsLinesThatMapTheHost) {
  auto pattern = CompileHostPattern("ebank.bank.example");
  ASSERT_TRUE(pattern);
  // The localhost line must not match, and it puts the case line after an earlier line end, as in
  // a real file.
  std::string text = "\n127.0.0.1 localhost\n" + std::string(GetParam().line) + "\n";
  EXPECT_EQ(RE2::PartialMatch(text, *pattern), GetParam().matches);
}

// From these cases: the host is matched without regard to case, tabs and extra or trailing spaces
// are allowed, and a comment must end in whitespace. The host must be the only name on the line
// and must follow an address, and a line starting with "#" or with an IPv6 address does not match.
INSTANTIATE_TEST_SUITE_P(
    Lines, HostPatternTest,
    testing::Values(LineCase{"AddressOneSpaceHost", "10.0.0.1 ebank.bank.example", true},
                    LineCase{"SpacesCapitalsAndComment", "10.0.0.1   EBANK.BANK.EXAMPLE   # moved ", true},
                    LineCase{"TabBetween", "10.0.0.1\tebank.bank.example", true},
                    LineCase{"TrailingSpaces", "10.0.0.1 ebank.bank.example  ", true},
                    LineCase{"LongerHostName", "10.0.0.1 ebank.bank.example.evil", false},
                    LineCase{"CommentedOut", "#10.0.0.1 ebank.bank.example", false},
                    LineCase{"CommentWithoutEndingSpace", "10.0.0.1 ebank.bank.example #moved", false},
                    LineCase{"DotIsLiteral", "10.0.0.1 ebankxbank.example", false},
                    LineCase{"SecondNameOnLine", "10.0.0.1 www.example ebank.bank.example", false},
                    LineCase{"HostWithoutAddress", "ebank.bank.example", false},
                    LineCase{"Ipv6Address", "::1 ebank.bank.example", false}),
    [](const testing::TestParamInfo<LineCase>& info) { return info.param.name; });

// Only the dots are escaped, so the rest of the host text is pattern syntax: "[0-9]" matches a
// digit. An unbalanced parenthesis makes compilation return an empty result.
TEST(HostPatternTest, HostTextActsAsPatternSyntax) {
  auto pattern = CompileHostPattern("ebank[0-9].bank.example");
  ASSERT_TRUE(pattern);
  EXPECT_TRUE(RE2::PartialMatch("\n1.2.3.4 ebank7.bank.example\n", *pattern));
  EXPECT_FALSE(CompileHostPattern("ebank(.bank.example"));
}

TEST(HostPatternTest, HugeInputNeedsNoStack) {
  auto pattern = CompileHostPattern("ebank.bank.example");
  // The address is 8 << 20, that is 8388608, digits long, which RE2 matches without deep
  // recursion.
  std::string text = "\n" + std::string(8 << 20, '1') + " ebank.bank.example\n";
  EXPECT_TRUE(RE2::PartialMatch(text, *pattern));
  // size - 5 is the "m" of "example", so the host becomes "exaxple" and the line no longer
  // matches.
  text.replace(text.size() - 5, 1, "x");
  EXPECT_FALSE(RE2::PartialMatch(text, *pattern));
}

class HostKindTest : public testing::Test {
 protected:
  // Runs one whole pass: BeginCheck, every Check, every Fix, then EndFix, whose result is
  // returned. If BeginCheck does not give 2, that code is returned instead. The Check and Fix
  // results are ignored.
  int32_t CheckAndRepair(const std::vector<std::string>& hosts) {
    std::vector<ConfigEntry> entries;
    for (const auto& h : hosts) entries.push_back(Entry(h));
    int32_t result = kind_.BeginCheck();
    if (result != 2) return result;
    for (auto& e : entries) kind_.Check(e);
    for (auto& e : entries) kind_.Fix(e);
    return kind_.EndFix();
  }
  Testing::TempSysroot root_;
  CheckFixHost kind_;
};

// Only the mapping line goes, and a following BeginCheck sees the host as no longer mapped.
TEST_F(HostKindTest, RepairRemovesMatchingLinesAndKeepsTheRest) {
  root_.WriteFile("etc/hosts", "127.0.0.1 localhost\n10.0.0.1 ebank.bank.example\n10.0.0.2 www.example\n");
  ASSERT_EQ(kind_.BeginCheck(), 2);
  EXPECT_EQ(kind_.Check(Entry("ebank.bank.example")), -2);
  EXPECT_EQ(kind_.Check(Entry("www.bank.example")), 2);
  EXPECT_EQ(kind_.Fix(Entry("ebank.bank.example")), 2);
  EXPECT_EQ(kind_.EndFix(), 2);
  EXPECT_EQ(root_.ReadFile("etc/hosts"), "127.0.0.1 localhost\n10.0.0.2 www.example\n");
  ASSERT_EQ(kind_.BeginCheck(), 2);
  EXPECT_EQ(kind_.Check(Entry("ebank.bank.example")), 2);
}

// Each pass removes only the first of two adjacent lines mapping the host. A second pass removes
// the other.
TEST_F(HostKindTest, SecondOfTwoAdjacentLinesStaysUntilTheNextRepair) {
  root_.WriteFile("etc/hosts", "10.0.0.1 ebank.bank.example\n10.0.0.2 ebank.bank.example\n127.0.0.1 localhost\n");
  ASSERT_EQ(CheckAndRepair({"ebank.bank.example"}), 2);
  EXPECT_EQ(root_.ReadFile("etc/hosts"), "10.0.0.2 ebank.bank.example\n127.0.0.1 localhost\n");
  ASSERT_EQ(CheckAndRepair({"ebank.bank.example"}), 2);
  EXPECT_EQ(root_.ReadFile("etc/hosts"), "127.0.0.1 localhost\n");
}

// CRLF and LF files each keep their own line ends after the rewrite.
TEST_F(HostKindTest, LineEndsAreKept) {
  root_.WriteFile("etc/hosts", "127.0.0.1 localhost\r\n10.0.0.1 ebank.bank.example\r\n::1 localhost\r\n");
  ASSERT_EQ(CheckAndRepair({"ebank.bank.example"}), 2);
  EXPECT_EQ(root_.ReadFile("etc/hosts"), "127.0.0.1 localhost\r\n::1 localhost\r\n");
  root_.WriteFile("etc/hosts", "127.0.0.1 localhost\n10.0.0.1 ebank.bank.example\n::1 localhost\n");
  ASSERT_EQ(CheckAndRepair({"ebank.bank.example"}), 2);
  EXPECT_EQ(root_.ReadFile("etc/hosts"), "127.0.0.1 localhost\n::1 localhost\n");
}

// The file is set to mode 0640 (owner read and write, group read) and still has it after the
// rewrite.
TEST_F(HostKindTest, RewriteKeepsTheFileMode) {
  root_.WriteFile("etc/hosts", "10.0.0.1 ebank.bank.example\n127.0.0.1 localhost\n");
  namespace fs = std::filesystem;
  const auto mode = fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read;
  fs::permissions(root_ / "etc/hosts", mode);
  ASSERT_EQ(CheckAndRepair({"ebank.bank.example"}), 2);
  EXPECT_EQ(fs::status(root_ / "etc/hosts").permissions(), mode);
  EXPECT_EQ(root_.ReadFile("etc/hosts"), "127.0.0.1 localhost\n");
}

// With no hosts file, every step reports -2 and EndFix does not create one.
TEST_F(HostKindTest, UnreadableFileFailsTheGroupAndNothingIsWritten) {
  EXPECT_EQ(kind_.BeginCheck(), -2);
  EXPECT_EQ(kind_.Check(Entry("ebank.bank.example")), -2);
  EXPECT_EQ(kind_.EndFix(), -2);
  EXPECT_EQ(Files::GetPathKind(root_ / "etc/hosts"), Files::PathKind::Missing);
}

// A kind that never ran BeginCheck has nothing to remove, so Fix and EndFix report -2.
TEST_F(HostKindTest, RepairWithoutACheckWritesNothing) {
  root_.WriteFile("etc/hosts", "127.0.0.1 localhost\n");
  CheckFixHost fresh;
  EXPECT_EQ(fresh.Fix(Entry("ebank.bank.example")), -2);
  EXPECT_EQ(fresh.EndFix(), -2);
  EXPECT_EQ(root_.ReadFile("etc/hosts"), "127.0.0.1 localhost\n");
}

}  // namespace
}  // namespace Vantrel::Assistant
