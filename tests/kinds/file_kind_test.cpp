/*
 * Tests the file kind and its helpers. VersionRule turns text such as ">=1.2.3" into a comparison
 * against a file version held as two 32-bit halves. CheckFixFile resolves %BANKDIR% to a folder in
 * the sysroot, which the fixture sets up with a test PE image of version 1.2.3.4. Check returns 2
 * when the file exists and matches, 1 when a version or digest does not match, and -2 when the
 * path is missing, a folder or too long. Fix downloads the "remote" attribute, verifies it and
 * swaps it in. Postponed moves run once at the next start.
 */
#include "bankassist/engine/checkfix/kinds/file_kind.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "bankassist/engine/config/file_helpers.h"
#include "platform/environment.h"
#include "platform/files.h"
#include "tests/kinds/kind_test_support.h"
#include "tests/support/http_server.h"
#include "tests/support/sysroot.h"
#include "tests/system/pe_image.h"

namespace Vantrel::Assistant {
namespace {

using Testing::Entry;

struct VersionCase {
  const char* name;
  const char* rule;
  uint32_t ms, ls;   // the file's version
  bool satisfied;
};

class VersionRuleTest : public testing::TestWithParam<VersionCase> {};

TEST_P(VersionRuleTest, ComparesAsTheOperatorSays) {
  const VersionCase& c = GetParam();
  EXPECT_EQ(VersionRule::Parse(c.rule).SatisfiedBy(c.ms, c.ls), c.satisfied);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, VersionRuleTest,
    testing::Values(VersionCase{"ShortVersionEqualsZeroes", "1.2", 0x00010002, 0, true},
                    VersionCase{"ShortVersionNotEqual", "1.2", 0x00010002, 1, false},
                    VersionCase{"AtLeastOlderFile", ">=1.2.3", 0x00010002, 0x00020009, false},
                    VersionCase{"AtLeastSameFile", ">=1.2.3", 0x00010002, 0x00030000, true},
                    VersionCase{"BelowTwo", "<2", 0x00010009, 0x00090009, true},
                    VersionCase{"BelowTwoNotTwo", "<2", 0x00020000, 0, false},
                    VersionCase{"AtMostEqual", "<=3.0.0.1", 0x00030000, 0x00000001, true},
                    VersionCase{"NewerByRevision", ">1.0.0.1", 0x00010000, 0x00000002, true},
                    VersionCase{"NewerNotEqual", ">1.0.0.1", 0x00010000, 0x00000001, false},
                    VersionCase{"OtherLeadIsEqual", "v6.1.7601.17514", 0x00060001, 0x1DB1446A, true},
                    VersionCase{"EmptyPartIsZero", "1..3", 0x00010000, 0x00030000, true},
                    VersionCase{"PartsKeepSixteenBits", "65537.1", 0x00010001, 0, true},
                    VersionCase{"HighPartComparedUnsigned", "<1", 0x90000000, 0, false},
                    VersionCase{"NoDigitIsZero", ">=abc", 0, 0, true}),
    [](const testing::TestParamInfo<VersionCase>& info) { return info.param.name; });

class FileKindTest : public testing::Test {
 protected:
  // Proxies are cleared so the loopback servers of the repair tests are reached directly.
  void SetUp() override {
    Testing::ClearProxyVariables();
    auto image = Testing::MakePeImage();   // version 1.2.3.4
    image_.assign(image.begin(), image.end());
    root_.WriteFile("bank/ctl.ocx", image_);
    Platform::SetVariable(L"BANKDIR", Text::FromUtf8(root_ / "bank"));
  }
  // These are the expected hex digests of the image the fixture wrote, used by entries that should
  // match.
  std::string Md5() { return DigestHex(image_, kDigestMd5); }
  std::string Sha1() { return DigestHex(image_, kDigestSha1); }

  Testing::TempSysroot root_;
  std::string image_;
  CheckFixFile kind_;
};

TEST_F(FileKindTest, ChecksPresenceVersionAndDigests) {
  EXPECT_EQ(kind_.Check(Entry("%BANKDIR%\\ctl.ocx")), 2);
  EXPECT_EQ(kind_.Check(Entry("%BANKDIR%\\missing.ocx")), -2);
  EXPECT_EQ(kind_.Check(Entry("%BANKDIR%")), -2);   // a folder
  EXPECT_EQ(kind_.Check(Entry("%BANKDIR%\\ctl.ocx", {{"version", ">=1.2.3"}})), 2);
  EXPECT_EQ(kind_.Check(Entry("%BANKDIR%\\ctl.ocx", {{"version", "1.2.3.5"}})), 1);
  std::string upper = Md5();
  for (char& c : upper) c = char(std::toupper(static_cast<unsigned char>(c)));
  EXPECT_EQ(kind_.Check(Entry("%BANKDIR%\\ctl.ocx", {{"md5", upper}, {"sha1", Sha1()}})), 2);
  EXPECT_EQ(kind_.Check(Entry("%BANKDIR%\\ctl.ocx", {{"md5", std::string(32, '0')}})), 1);
  EXPECT_EQ(kind_.Check(Entry("%BANKDIR%\\ctl.ocx", {{"sha1", std::string(40, '0')}})), 1);
}

// A file without version information passes a plain presence check, but any version rule reports
// it as outdated.
TEST_F(FileKindTest, FileWithoutVersionInformationIsOutdated) {
  root_.WriteFile("bank/plain.dll", "not an image");
  EXPECT_EQ(kind_.Check(Entry("%BANKDIR%\\plain.dll")), 2);
  EXPECT_EQ(kind_.Check(Entry("%BANKDIR%\\plain.dll", {{"version", "1.0"}})), 1);
}

// A 300-character file name makes the check fail rather than report the file as missing or
// outdated.
TEST_F(FileKindTest, PathLongerThanAWindowsPathFails) {
  EXPECT_EQ(kind_.Check(Entry("%BANKDIR%\\" + std::string(300, 'a'))), -2);
}

// Without a "remote" attribute the kind reports -1 because there is nothing to repair from.
TEST_F(FileKindTest, RepairWithoutRemoteCannotBeDone) { EXPECT_EQ(kind_.Fix(Entry("%BANKDIR%\\ctl.ocx")), -1); }

TEST_F(FileKindTest, RepairReplacesTheFileWithAVerifiedDownload) {
  Testing::LoopbackHttpServer server;
  auto newer = Testing::MakePeImage({.fileVersionMS = 0x00020000, .fileVersionLS = 0});
  std::string body(newer.begin(), newer.end());
  server.ServeBytes("/ctl.ocx", body);
  ConfigEntry entry = Entry("%BANKDIR%\\ctl.ocx", {{"version", ">=2"},
                                                   {"remote", server.Url("/ctl.ocx")},
                                                   {"md5", DigestHex(body, kDigestMd5)}});
  EXPECT_EQ(kind_.Check(entry), 1);
  EXPECT_EQ(kind_.Fix(entry), 2);
  EXPECT_EQ(kind_.Check(entry), 2);
  EXPECT_EQ(Files::GetPathKind(root_ / "bank/ctl.ocx.download"), Files::PathKind::Missing);
}

// A body whose SHA-1 differs, a plain-http download with no digest, and a 404 each make Fix return
// -2. The original bytes are checked at the end.
TEST_F(FileKindTest, UnverifiedDownloadLeavesTheTargetAlone) {
  Testing::LoopbackHttpServer server;
  server.ServeBytes("/ctl.ocx", "tampered");
  EXPECT_EQ(kind_.Fix(Entry("%BANKDIR%\\ctl.ocx", {{"remote", server.Url("/ctl.ocx")}, {"sha1", Sha1()}})), -2);
  // No digest: only https would vouch for it.
  EXPECT_EQ(kind_.Fix(Entry("%BANKDIR%\\ctl.ocx", {{"remote", server.Url("/ctl.ocx")}})), -2);
  server.ServeStatus("/gone.ocx", 404);
  EXPECT_EQ(kind_.Fix(Entry("%BANKDIR%\\ctl.ocx", {{"remote", server.Url("/gone.ocx")}, {"sha1", Sha1()}})), -2);
  EXPECT_EQ(root_.ReadFile("bank/ctl.ocx"), image_);
}

// With no download file present, or with a folder as the target, the call returns E_FAIL and the
// folder's contents survive.
TEST_F(FileKindTest, ReplacementNeedsTheDownloadAndRefusesFolders) {
  EXPECT_EQ(ReplaceFileWithDownload(root_ / "bank/ctl.ocx", root_ / "bank/none.download"), E_FAIL);
  root_.WriteFile("bank/sub.download", "x");
  root_.WriteFile("bank/sub/keep", "k");
  EXPECT_EQ(ReplaceFileWithDownload(root_ / "bank/sub", root_ / "bank/sub.download"), E_FAIL);
  EXPECT_EQ(root_.ReadFile("bank/sub/keep"), "k");
}

// An empty destination schedules a deletion. ApplyPendingMoves returns how many moves it carried
// out and empties the queue, so a second call does nothing and returns 0.
TEST_F(FileKindTest, PostponedMovesHappenAtTheNextStartOnce) {
  root_.WriteFile("bank/ctl.ocx.download", "new");
  root_.WriteFile("bank/ctl.ocx.old", "old");
  ASSERT_EQ(Files::ScheduleMoveAtNextStart(root_ / "bank/ctl.ocx.download", root_ / "bank/ctl.ocx"), ERROR_SUCCESS);
  ASSERT_EQ(Files::ScheduleMoveAtNextStart(root_ / "bank/ctl.ocx.old", ""), ERROR_SUCCESS);
  EXPECT_EQ(Files::PendingMoves().size(), 2u);
  EXPECT_EQ(Files::ApplyPendingMoves(), 2);
  EXPECT_EQ(root_.ReadFile("bank/ctl.ocx"), "new");
  EXPECT_EQ(Files::GetPathKind(root_ / "bank/ctl.ocx.old"), Files::PathKind::Missing);
  EXPECT_TRUE(Files::PendingMoves().empty());
  EXPECT_EQ(Files::ApplyPendingMoves(), 0);
}

}  // namespace
}  // namespace Vantrel::Assistant
