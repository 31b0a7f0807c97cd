/*
 * Tests the install kind and its helpers. BuildInstallerCommandLine puts the quoted download path
 * in place of a "%1" placeholder. InstallerLocation joins a relative name to the base URL, and
 * InstallerFileName takes the last path part, refusing names that would leave the download folder.
 * ItemInstall downloads into TMPDIR, verifies the file against an MD5 or SHA-1 attribute or else
 * requires https, then runs the command. Its progress reports carry the "<para>" attribute as
 * their context. The fixture points TMPDIR into the sysroot and installs a progress callback, then
 * restores both afterwards.
 */
#include "bankassist/engine/checkfix/kinds/install_kind.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

#include "bankassist/engine/config/file_helpers.h"
#include "bankassist/engine/http/winhttp_agent.h"
#include "platform/environment.h"
#include "platform/files.h"
#include "tests/kinds/kind_test_support.h"
#include "tests/support/http_server.h"
#include "tests/support/sysroot.h"
#include "tests/support/test_ca.h"

namespace Vantrel::Assistant {
namespace {

using Testing::Entry;

struct CommandCase {
  const char* name;
  const wchar_t* command;
  const wchar_t* expected;
};

class InstallerCommandLineTest : public testing::TestWithParam<CommandCase> {};

TEST_P(InstallerCommandLineTest, PlaceholderBecomesTheQuotedPath) {
  EXPECT_EQ(BuildInstallerCommandLine(GetParam().command, L"/dl/setup.exe"), GetParam().expected);
}

// An empty command gives just the quoted path, and a command with no placeholder is left
// unchanged, with no path added. Only one placeholder is replaced: the first quoted one if there
// is one, otherwise the first bare one. A quoted "%1" gets no second pair of quotes.
INSTANTIATE_TEST_SUITE_P(
    Cases, InstallerCommandLineTest,
    testing::Values(CommandCase{"Empty", L"", L"\"/dl/setup.exe\""},
                    CommandCase{"SwitchThenPlaceholder", L"/S %1", L"/S \"/dl/setup.exe\""},
                    CommandCase{"QuotedPlaceholder", L"msiexec /i \"%1\" /qn", L"msiexec /i \"/dl/setup.exe\" /qn"},
                    CommandCase{"OnlyFirstPlaceholder", L"a %1 b %1", L"a \"/dl/setup.exe\" b %1"},
                    CommandCase{"QuotedOneWinsOverEarlierBare", L"x %1 \"%1\"", L"x %1 \"/dl/setup.exe\""},
                    CommandCase{"NoPlaceholder", L"regsvr32 /s ctl.ocx", L"regsvr32 /s ctl.ocx"}),
    [](const testing::TestParamInfo<CommandCase>& info) { return info.param.name; });

// A text that is already a full URL ignores the base, and an empty text gives an empty location.
TEST(InstallerLocationTest, BaseUrlOnlyForRelativeTexts) {
  EXPECT_EQ(InstallerLocation("ctl.exe", "https://bank.example/ocx/"), L"https://bank.example/ocx/ctl.exe");
  EXPECT_EQ(InstallerLocation("https://cdn.example/a.exe", "https://bank.example/"), L"https://cdn.example/a.exe");
  EXPECT_EQ(InstallerLocation("", "https://bank.example/"), L"");
}

TEST(InstallerLocationTest, FileNameStaysInsideTheDownloadFolder) {
  EXPECT_EQ(InstallerFileName(L"https://bank.example/ocx/ctl.exe"), L"ctl.exe");
  EXPECT_EQ(InstallerFileName(L"ctl.exe"), L"ctl.exe");
  // A trailing slash leaves no name, and "." and ".." are refused. Backslashes count as separators
  // too, so "a\..\..\etc\x" is refused, and so is an empty text.
  for (const wchar_t* refused : {L"https://bank.example/", L"https://bank.example/..", L"https://bank.example/.",
                                 L"https://bank.example/a\\..\\..\\etc\\x", L""}) {
    EXPECT_FALSE(InstallerFileName(refused)) << Text::ToUtf8(refused);
  }
}

// The callback is a plain function pointer, so it records the contexts in a global that SetUp
// clears.
std::vector<uintptr_t> gContexts;
int RecordContext(const Network::DownloadProgress* report) {
  gContexts.push_back(report->context);
  return 0;
}

class InstallKindTest : public testing::Test {
 protected:
  void SetUp() override {
    Testing::ClearProxyVariables();
    if (const char* tmp = std::getenv("TMPDIR")) savedTmp_ = tmp;
    // Downloads go to TMPDIR, so pointing it into the sysroot puts them in root/tmp. The old value
    // is kept for TearDown.
    setenv("TMPDIR", (root_ / "tmp").c_str(), 1);
    // Each run of the script appends "ran" to ran.txt, so Ran() shows how many times it ran.
    script_ = "#!/bin/sh\necho ran >> '" + (root_ / "ran.txt") + "'\n";
    gContexts.clear();
    Network::ProgressCallback = &RecordContext;
  }
  void TearDown() override {
    Network::ProgressCallback = nullptr;
    if (savedTmp_) {
      setenv("TMPDIR", savedTmp_->c_str(), 1);
    } else {
      unsetenv("TMPDIR");
    }
  }
  // Returns an empty string when the script has never run and so has not created ran.txt.
  std::string Ran() {
    return Files::GetPathKind(root_ / "ran.txt") == Files::PathKind::File ? root_.ReadFile("ran.txt") : "";
  }
  ItemInstall KindWithBase(const std::string& base) {
    // The base URL is captured by value, so the kind keeps its own copy.
    return ItemInstall([base] { return base; });
  }

  Testing::TempSysroot root_;
  std::string script_;
  std::optional<std::string> savedTmp_;
};

// Check reports 2 before anything is installed. Fix downloads to tmp/setup.sh, checks the MD5 and
// runs the script, and the progress context is the "<para>" value, 12345. The second Fix runs the
// verified copy without a second request.
TEST_F(InstallKindTest, VerifiedInstallerRunsAndIsReused) {
  Testing::LoopbackHttpServer server;
  server.ServeBytes("/ocx/setup.sh", script_);
  ItemInstall kind = KindWithBase(server.Url("/ocx/"));
  ConfigEntry entry = Entry("setup.sh", {{"md5", DigestHex(script_, kDigestMd5)}, {"command", "sh \"%1\""},
                                         {"<para>", "12345"}});
  EXPECT_EQ(kind.Check(entry), 2);
  EXPECT_EQ(kind.Fix(entry), 2);
  EXPECT_EQ(Ran(), "ran\n");
  EXPECT_EQ(root_.ReadFile("tmp/setup.sh"), script_);
  ASSERT_FALSE(gContexts.empty());
  EXPECT_EQ(gContexts.back(), 12345u);
  // A verified copy is run again without asking the server.
  EXPECT_EQ(kind.Fix(entry), 2);
  EXPECT_EQ(Ran(), "ran\nran\n");
  EXPECT_EQ(server.CountRequests("/ocx/setup.sh"), 1u);
}

// The entry is a full URL, so the base is ignored, and with no command the downloaded file itself
// is run.
TEST_F(InstallKindTest, InstallerWithoutCommandRunsItself) {
  Testing::LoopbackHttpServer server;
  server.ServeBytes("/setup.sh", script_);
  ConfigEntry entry = Entry(server.Url("/setup.sh"), {{"sha1", DigestHex(script_, kDigestSha1)}, {"<para>", "x1"}});
  EXPECT_EQ(KindWithBase("unused").Fix(entry), 2);
  EXPECT_EQ(Ran(), "ran\n");
  EXPECT_EQ(gContexts.back(), 0u);   // a context that is no number counts as 0
}

TEST_F(InstallKindTest, DigestMismatchRunsNothing) {
  Testing::LoopbackHttpServer server;
  server.ServeBytes("/setup.sh", script_);
  // A wrong MD5 and a 404 both give -2, and the script never runs.
  EXPECT_EQ(KindWithBase(server.Url("/")).Fix(Entry("setup.sh", {{"md5", std::string(32, 'a')}, {"command", "sh %1"}})),
            -2);
  server.ServeStatus("/gone.sh", 404);
  EXPECT_EQ(KindWithBase(server.Url("/")).Fix(Entry("gone.sh", {{"md5", DigestHex(script_, kDigestMd5)}})), -2);
  EXPECT_EQ(Ran(), "");
}

TEST_F(InstallKindTest, InstallerWithoutDigestNeedsHttpsAndIsFetchedEveryTime) {
  Testing::LoopbackHttpServer plain;
  plain.ServeBytes("/setup.sh", script_);
  root_.WriteFile("tmp/setup.sh", script_);
  // Without a digest, plain http is refused before any request, even though a copy already lies in
  // tmp.
  EXPECT_EQ(KindWithBase(plain.Url("/")).Fix(Entry("setup.sh", {{"command", "sh %1"}})), -2);
  EXPECT_EQ(plain.CountRequests("/setup.sh"), 0u);
  EXPECT_EQ(Ran(), "");

  Testing::TestCertificates certs = Testing::MakeTestCertificates(root_.path());
  Testing::LoopbackHttpServer secure{{true, certs.certFile, certs.keyFile}};
  secure.ServeBytes("/setup.sh", script_);
  // The test CA is set on the shared HTTP settings so the https server is accepted, and it is
  // cleared again afterwards. Without a digest to check a copy against, each Fix fetches again,
  // which makes 2 requests.
  Network::AssistantHttp::Instance().Settings().caFile = certs.caFile;
  ItemInstall kind = KindWithBase(secure.Url("/"));
  EXPECT_EQ(kind.Fix(Entry("setup.sh", {{"command", "sh %1"}})), 2);
  EXPECT_EQ(kind.Fix(Entry("setup.sh", {{"command", "sh %1"}})), 2);
  Network::AssistantHttp::Instance().Settings().caFile.clear();
  EXPECT_EQ(secure.CountRequests("/setup.sh"), 2u);
  EXPECT_EQ(Ran(), "ran\nran\n");
}

// A command that cannot start still gives 2, although the script never ran.
TEST_F(InstallKindTest, InstallerThatCannotStartStillCountsAsRun) {
  Testing::LoopbackHttpServer server;
  server.ServeBytes("/setup.sh", script_);
  ConfigEntry entry = Entry("setup.sh", {{"md5", DigestHex(script_, kDigestMd5)}, {"command", "no-such-program %1"}});
  EXPECT_EQ(KindWithBase(server.Url("/")).Fix(entry), 2);
  EXPECT_EQ(Ran(), "");
}

// Names that would leave the download folder are refused before any request reaches the server.
TEST_F(InstallKindTest, NamesOutsideTheDownloadFolderAreRefused) {
  Testing::LoopbackHttpServer server;
  EXPECT_EQ(KindWithBase(server.Url("/")).Fix(Entry("..", {{"md5", std::string(32, 'a')}})), -2);
  EXPECT_EQ(KindWithBase(server.Url("/")).Fix(Entry("a\\..\\x.sh", {{"md5", std::string(32, 'a')}})), -2);
  EXPECT_TRUE(server.Requests().empty());
}

}  // namespace
}  // namespace Vantrel::Assistant
