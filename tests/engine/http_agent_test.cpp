// The HTTP agent against loopback servers: URL resolution and connections,
// result codes, downloads with their progress reports, https validation,
// stalled peers and proxies from the environment.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "bankassist/engine/http/http_errors.h"
#include "bankassist/engine/http/winhttp_agent.h"
#include "platform/text.h"
#include "tests/support/http_server.h"
#include "tests/support/sysroot.h"
#include "tests/support/test_ca.h"

namespace Vantrel::Network {
namespace {

using Testing::LoopbackHttpServer;

// The code GetToMemory answers when no connection exists for a relative URL, as the ResolveUrl
// tests below expect.
constexpr HRESULT kNoConnection = HRESULT(0x80070006u);

class ProbeAgent : public CWinHttpAgent {
 public:
  // Short timeout so the stall cases end in about a second.
  ProbeAgent() { Settings().receiveTimeout = std::chrono::seconds(1); }
  int connects = 0;
  uint32_t refusedStatus = 0;  // 0: accept all
  std::vector<std::string> sent;

 protected:
  // Counts every new connection, which shows whether ResolveUrl reused or replaced the previous
  // one.
  void OnConnect(CWinHttpConnect&) override { ++connects; }
  void OnBeforeSend(CWinHttpRequest& request) override { sent.push_back(request.Url()); }
  // Returning false refuses the response, which the RefusedByOnStatus case shows ends in E_FAIL.
  bool OnStatus(CWinHttpRequest&, uint32_t status) override { return status != refusedStatus; }
};

std::wstring W(const std::string& text) { return Text::FromUtf8(text); }

// Reports, copied, as the process-wide handler receives them.
struct Report {
  std::wstring url, filePath;
  int32_t received, total, percent;
  uint8_t ok;
  uintptr_t context;
};
// Global because the progress handler is a plain function pointer with no user data; SetUp clears
// it.
std::vector<Report> gReports;

int Record(const DownloadProgress* report) {
  // Null strings are stored as empty, so tests can compare against L"" when no context was given.
  gReports.push_back({report->url ? report->url : L"", report->filePath ? report->filePath : L"",
                      report->received, report->total, report->percent, report->ok,
                      report->context});
  return 0;
}

void ClearProxyVariables() {
  // Both letter cases are cleared for most names, since either spelling may be set in the
  // environment.
  for (const char* name : {"http_proxy", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY",
                           "no_proxy", "NO_PROXY"})
    unsetenv(name);
}

class AgentTest : public testing::Test {
 protected:
  void SetUp() override {
    ClearProxyVariables();
    gReports.clear();
    // Installs the recorder for every agent test; TearDown removes it so later code does not write
    // into gReports.
    ProgressCallback = &Record;
  }
  void TearDown() override { ProgressCallback = nullptr; }

  std::wstring Url(const std::string& path) const { return W(server.Url(path)); }

  Testing::TempSysroot sysroot;
  LoopbackHttpServer server;
  ProbeAgent agent;
};

// ---- ResolveUrl -----------------------------------------------------------

TEST_F(AgentTest, RelativeUrlBeforeAnyAbsoluteOneHasNoConnection) {
  // With no earlier absolute URL there is no base path, so the relative name comes back unchanged.
  EXPECT_EQ(agent.ResolveUrl(L"setup.exe"), L"setup.exe");
  std::string body;
  // The request fails without any connection being opened.
  EXPECT_EQ(agent.GetToMemory(L"setup.exe", &body), kNoConnection);
  EXPECT_EQ(agent.connects, 0);
}

TEST_F(AgentTest, RelativeUrlFollowsTheLatestBasePath) {
  // An absolute URL resolves to its path without the query, and that path becomes the base.
  EXPECT_EQ(agent.ResolveUrl(L"http://h.example/ocx/item.xml?v=2"), L"/ocx/item.xml");
  EXPECT_EQ(agent.BasePath(), L"/ocx/item.xml");
  // A relative URL is appended directly to the whole base path, last segment included, and it does
  // not change the base.
  EXPECT_EQ(agent.ResolveUrl(L"setup.exe"), L"/ocx/item.xmlsetup.exe");
  EXPECT_EQ(agent.BasePath(), L"/ocx/item.xml");
}

TEST_F(AgentTest, HostIsComparedWithLetterCase) {
  agent.ResolveUrl(L"http://h.example/a");
  agent.ResolveUrl(L"http://h.example/b");
  // Same host and port reuse the connection.
  EXPECT_EQ(agent.connects, 1);
  agent.ResolveUrl(L"http://H.example/c");
  // A host that differs only in letter case opens a new connection and replaces Host().
  EXPECT_EQ(agent.connects, 2);
  EXPECT_EQ(agent.Host(), L"H.example");
  agent.ResolveUrl(L"http://h.example:8080/d");
  // A different port also opens a new connection.
  EXPECT_EQ(agent.connects, 3);
  EXPECT_EQ(agent.Port(), 8080);
}

TEST_F(AgentTest, SchemesShareAConnectionAndTheSecureFlagFollowsTheLatest) {
  agent.ResolveUrl(L"http://h.example:8443/a");
  EXPECT_EQ(agent.RequestFlags(), 0u);
  agent.ResolveUrl(L"https://h.example:8443/b");
  // http and https on the same host and port share one connection; only the request flags change.
  EXPECT_EQ(agent.connects, 1);
  EXPECT_EQ(agent.RequestFlags(), WINHTTP_FLAG_SECURE);
  // The scheme is matched in any case, and the flags follow the latest URL.
  agent.ResolveUrl(L"HTTP://h.example:8443/c");
  EXPECT_EQ(agent.RequestFlags(), 0u);
}

TEST_F(AgentTest, UrlThatCannotBeSplitLeavesNoConnection) {
  agent.ResolveUrl(L"http://h.example/a");
  // Port 99999 is out of range, so the split fails and an empty path is returned.
  EXPECT_EQ(agent.ResolveUrl(L"http://h.example:99999/b"), L"");
  EXPECT_EQ(agent.Host(), L"");
  std::string body;
  // The failed split dropped the earlier connection, so the relative request has none.
  EXPECT_EQ(agent.GetToMemory(L"relative", &body), kNoConnection);
}

// ---- GetToMemory ------------------------------------------------------------

TEST_F(AgentTest, FetchesIntoMemoryOverOneKeptConnection) {
  server.ServeBytes("/ocx/download/item.xml", "<checkitems/>");
  std::string body;
  // The nocache query is dropped before sending, as requests[0] shows.
  EXPECT_EQ(agent.GetToMemory(Url("/ocx/download/item.xml?nocache=1"), &body), S_OK);
  EXPECT_EQ(body, "<checkitems/>");
  // Only the exact path is served, so the joined relative path gets a failure status.
  EXPECT_EQ(agent.GetToMemory(L"item.xml", &body), HRESULT(E_FAIL));  // "/ocx/download/item.xmlitem.xml"
  EXPECT_EQ(agent.GetToMemory(Url("/ocx/download/item.xml"), &body), S_OK);

  auto requests = server.Requests();
  ASSERT_EQ(requests.size(), 3u);
  EXPECT_EQ(requests[0].query, "");  // the query is not sent
  EXPECT_EQ(requests[1].target, "/ocx/download/item.xmlitem.xml");
  EXPECT_EQ(requests[0].userAgent, "Mozilla/5.0");
  // Equal client ports for the first and third requests show the same TCP connection was kept
  // alive.
  EXPECT_EQ(requests[0].remotePort, requests[2].remotePort);
  EXPECT_EQ(agent.connects, 1);
}

struct StatusCase {
  const char* name;
  int status;
  uint32_t refused;
  HRESULT expected;
};

class StatusTest : public AgentTest, public testing::WithParamInterface<StatusCase> {};

TEST_P(StatusTest, DecidesAcceptance) {
  const StatusCase& c = GetParam();
  server.ServeStatus("/r", c.status, "body");
  agent.refusedStatus = c.refused;
  // Starts as "stale" so the check shows success stores the body and failure empties it.
  std::string body = "stale";
  EXPECT_EQ(agent.GetToMemory(Url("/r"), &body), c.expected);
  EXPECT_EQ(body, c.expected == S_OK ? "body" : "");
}

INSTANTIATE_TEST_SUITE_P(
    Http, StatusTest,
    testing::Values(StatusCase{"Ok", 200, 0, S_OK}, StatusCase{"BelowFourHundred", 399, 0, S_OK},
                    StatusCase{"NotFound", 404, 0, E_FAIL}, StatusCase{"FourHundred", 400, 0, E_FAIL},
                    StatusCase{"ServerError", 500, 0, E_FAIL},
                    StatusCase{"RefusedByOnStatus", 200, 200, E_FAIL}),
    [](const testing::TestParamInfo<StatusCase>& info) { return info.param.name; });

TEST_F(AgentTest, BodyWithoutLengthArrivesWhole) {
  std::string big(300000, 'x');
  server.ServeWithoutLength("/chunked", big);
  std::string body;
  EXPECT_EQ(agent.GetToMemory(Url("/chunked"), &body), S_OK);
  EXPECT_EQ(body, big);
}

TEST_F(AgentTest, RedirectIsFollowed) {
  server.ServeBytes("/new.xml", "moved");
  server.ServeRedirect("/old.xml", server.Url("/new.xml"));
  std::string body;
  EXPECT_EQ(agent.GetToMemory(Url("/old.xml"), &body), S_OK);
  EXPECT_EQ(body, "moved");
}

TEST_F(AgentTest, BodyLargerThanTheLimitIsRefused) {
  server.ServeBytes("/sized", std::string(1000, 'a'));
  server.ServeWithoutLength("/unsized", std::string(5000, 'a'));
  std::string body;
  constexpr HRESULT kTooLarge = HresultFromWin32(ERROR_FILE_TOO_LARGE);
  // Refused from the announced length: 1000 bytes against a limit of 999.
  EXPECT_EQ(agent.GetToMemory(Url("/sized"), &body, 999), kTooLarge);
  // Without an announced length, the limit is still enforced as the bytes arrive.
  EXPECT_EQ(agent.GetToMemory(Url("/unsized"), &body, 4999), kTooLarge);
  EXPECT_EQ(body, "");
  // A body exactly at the limit is accepted.
  EXPECT_EQ(agent.GetToMemory(Url("/sized"), &body, 1000), S_OK);
}

struct FaultCase {
  const char* name;
  HRESULT expected;
};

// Peers that fail: every request ends, with the code of its failure.
class PeerFaultTest : public AgentTest, public testing::WithParamInterface<FaultCase> {};

TEST_P(PeerFaultTest, EndsWithTheFailure) {
  // Each run registers all three faulty paths but requests only the one named by the parameter;
  // the short body announces 100 bytes and sends 10.
  server.ServeShortBody("/ShortBody", "0123456789", 100);
  server.ServeStallBeforeHeaders("/StallBeforeHeaders");
  server.ServeStallAfterBody("/StallInBody", "0123456789", 100);
  std::string body;
  std::wstring url = Url(std::string("/") + GetParam().name);
  if (std::string(GetParam().name) == "Refused") {
    // The server is destroyed before the request, so its port refuses the connection.
    auto gone = std::make_unique<LoopbackHttpServer>();
    url = W(gone->Url("/x"));
    gone.reset();
  }
  EXPECT_EQ(agent.GetToMemory(url, &body), GetParam().expected);
  EXPECT_EQ(body, "");
}

INSTANTIATE_TEST_SUITE_P(
    Http, PeerFaultTest,
    testing::Values(FaultCase{"ShortBody", E_FAIL},
                    FaultCase{"StallBeforeHeaders", HresultFromWin32(ERROR_WINHTTP_TIMEOUT)},
                    FaultCase{"StallInBody", HresultFromWin32(ERROR_WINHTTP_TIMEOUT)},
                    FaultCase{"Refused", HresultFromWin32(ERROR_WINHTTP_CANNOT_CONNECT)}),
    [](const testing::TestParamInfo<FaultCase>& info) { return info.param.name; });

TEST_F(AgentTest, ProxyComesFromTheEnvironment) {
  // The path is registered as an absolute URL, which is the request form a proxy receives, so a
  // match shows the request went through the proxy.
  server.ServeBytes("http://config.invalid/ocx/item.xml", "via proxy");
  setenv("http_proxy", server.Origin().c_str(), 1);
  std::string body;
  HRESULT result = agent.GetToMemory(L"http://config.invalid/ocx/item.xml", &body);
  // Cleared right after the call, before the checks, so the proxy setting does not outlive the
  // request.
  ClearProxyVariables();
  EXPECT_EQ(result, S_OK);
  EXPECT_EQ(body, "via proxy");
  EXPECT_EQ(server.CountRequests("http://config.invalid/ocx/item.xml"), 1u);
}

// ---- GetToFile ----------------------------------------------------------------

TEST_F(AgentTest, DownloadWritesTheFileAndReportsProgressWithTheContext) {
  server.ServeGenerated("/setup.exe", 3000000);
  std::wstring target = W(sysroot / "setup.exe");
  DownloadContext context{L"the url", L"the file", 77};
  ASSERT_EQ(agent.GetToFile(Url("/setup.exe"), &context, target), S_OK);
  EXPECT_EQ(sysroot.ReadFile("setup.exe").size(), 3000000u);

  ASSERT_GE(gReports.size(), 2u);
  int32_t previous = 0;
  for (const Report& report : gReports) {
    EXPECT_EQ(report.ok, 1);
    EXPECT_EQ(report.total, 3000000);
    EXPECT_GE(report.received, previous);
    // Percent is received × 100 / total in 64-bit arithmetic; for example, 1,500,000 of 3,000,000
    // bytes gives 50.
    EXPECT_EQ(report.percent, static_cast<int32_t>(int64_t{report.received} * 100 / 3000000));
    EXPECT_EQ(report.url, L"the url");
    EXPECT_EQ(report.filePath, L"the file");
    // Every report carries the caller's context fields unchanged.
    EXPECT_EQ(report.context, 77u);
    previous = report.received;
  }
  EXPECT_EQ(gReports.back().percent, 100);
}

TEST_F(AgentTest, DownloadWithoutContextOrHandler) {
  server.ServeBytes("/a.bin", "abc");
  EXPECT_EQ(agent.GetToFile(Url("/a.bin"), nullptr, W(sysroot / "a.bin")), S_OK);
  ASSERT_FALSE(gReports.empty());
  // Without a context, the url is empty and the context is 0.
  EXPECT_EQ(gReports.back().url, L"");
  EXPECT_EQ(gReports.back().context, 0u);
  // With no handler installed, downloads still succeed but report nothing.
  ProgressCallback = nullptr;
  gReports.clear();
  EXPECT_EQ(agent.GetToFile(Url("/a.bin"), nullptr, W(sysroot / "b.bin")), S_OK);
  EXPECT_TRUE(gReports.empty());
}

TEST_F(AgentTest, DownloadWithoutLengthSucceedsWithPercentZeroUntilTheEnd) {
  server.ServeWithoutLength("/unsized", std::string(200000, 'z'));
  EXPECT_EQ(agent.GetToFile(Url("/unsized"), nullptr, W(sysroot / "u.bin")), S_OK);
  EXPECT_EQ(sysroot.ReadFile("u.bin"), std::string(200000, 'z'));
  ASSERT_GE(gReports.size(), 2u);
  // With no total known, every report before the last has percent 0.
  for (size_t i = 0; i + 1 < gReports.size(); ++i) EXPECT_EQ(gReports[i].percent, 0);
  EXPECT_EQ(gReports.back().ok, 1);
  EXPECT_EQ(gReports.back().percent, 100);
  EXPECT_EQ(gReports.back().received, 200000);
}

TEST_F(AgentTest, RefusedStatusCreatesNoFile) {
  server.ServeStatus("/missing.exe", 404, "not here");
  EXPECT_EQ(agent.GetToFile(Url("/missing.exe"), nullptr, W(sysroot / "missing.exe")), E_FAIL);
  // A refused status means no file is created.
  EXPECT_FALSE(std::ifstream(sysroot / "missing.exe").good());
  // A single failure report with zero counts.
  ASSERT_EQ(gReports.size(), 1u);
  EXPECT_EQ(gReports[0].ok, 0);
  EXPECT_EQ(gReports[0].received, 0);
  EXPECT_EQ(gReports[0].total, 0);
}

// Downloads that fail after the file was created: the partial file stays and
// the last report is a failure carrying the announced length.
struct BrokenDownloadCase {
  const char* name;
  HRESULT expected;
};

class BrokenDownloadTest : public AgentTest,
                           public testing::WithParamInterface<BrokenDownloadCase> {};

TEST_P(BrokenDownloadTest, KeepsThePartialFileAndReportsFailure) {
  server.ServeShortBody("/ShortBody", "0123456789", 100);
  server.ServeStallAfterBody("/StallInBody", "0123456789", 100);
  EXPECT_EQ(agent.GetToFile(Url(std::string("/") + GetParam().name), nullptr, W(sysroot / "p.bin")),
            GetParam().expected);
  EXPECT_EQ(sysroot.ReadFile("p.bin"), "0123456789");
  ASSERT_FALSE(gReports.empty());
  EXPECT_EQ(gReports.back().ok, 0);
  // The failure report has received 0 even though 10 bytes were written, while total keeps the
  // announced 100.
  EXPECT_EQ(gReports.back().received, 0);
  EXPECT_EQ(gReports.back().total, 100);
}

INSTANTIATE_TEST_SUITE_P(
    Http, BrokenDownloadTest,
    testing::Values(BrokenDownloadCase{"ShortBody", E_FAIL},
                    BrokenDownloadCase{"StallInBody", HresultFromWin32(ERROR_WINHTTP_TIMEOUT)}),
    [](const testing::TestParamInfo<BrokenDownloadCase>& info) { return info.param.name; });

TEST_F(AgentTest, FileThatCannotBeCreatedFailsWithItsError) {
  server.ServeBytes("/a.bin", "abc");
  EXPECT_EQ(agent.GetToFile(Url("/a.bin"), nullptr, W(sysroot / "no/such/folder/a.bin")),
            HresultFromWin32(ERROR_FILE_NOT_FOUND));
  ASSERT_EQ(gReports.size(), 1u);
  EXPECT_EQ(gReports[0].ok, 0);
  // The headers had already arrived, so the failure report carries the announced length of 3.
  EXPECT_EQ(gReports[0].total, 3);
}

TEST_F(AgentTest, DownloadThatGetsNoResponseMakesNoFileAndNoReport) {
  auto gone = std::make_unique<LoopbackHttpServer>();
  std::wstring url = W(gone->Url("/a.bin"));
  gone.reset();
  EXPECT_EQ(agent.GetToFile(url, nullptr, W(sysroot / "a.bin")),
            HresultFromWin32(ERROR_WINHTTP_CANNOT_CONNECT));
  EXPECT_FALSE(std::ifstream(sysroot / "a.bin").good());
  // No response means no headers, so neither a file nor a report is made, unlike the case above.
  EXPECT_TRUE(gReports.empty());
}

// ---- https ------------------------------------------------------------------

class HttpsTest : public testing::Test {
 protected:
  void SetUp() override { ClearProxyVariables(); }
  Testing::TempSysroot sysroot;
  // Members are built in declaration order, so sysroot must come before the certificate sets that
  // write into it.
  Testing::TestCertificates trusted = Testing::MakeTestCertificates(sysroot.path());
  Testing::TestCertificates other = Testing::MakeTestCertificates(sysroot.path(), "Other CA");
  // The server is declared after trusted because it is built from trusted's certificate and key
  // files.
  LoopbackHttpServer server{{true, trusted.certFile, trusted.keyFile}};
  ProbeAgent agent;
};

TEST_F(HttpsTest, ServerSignedByTheTrustedCaIsAccepted) {
  server.ServeBytes("/item.xml", "secure");
  agent.Settings().caFile = trusted.caFile;
  std::string body;
  EXPECT_EQ(agent.GetToMemory(W(server.Url("/item.xml")), &body), S_OK);
  EXPECT_EQ(body, "secure");
  EXPECT_EQ(agent.RequestFlags(), WINHTTP_FLAG_SECURE);
}

TEST_F(HttpsTest, ServerOfAnUntrustedCaIsRefused) {
  server.ServeBytes("/item.xml", "secure");
  std::string body;
  constexpr HRESULT kSecureFailure = HresultFromWin32(ERROR_WINHTTP_SECURE_FAILURE);
  // With no caFile, the system store does not know the test CA, so the handshake fails.
  EXPECT_EQ(agent.GetToMemory(W(server.Url("/item.xml")), &body), kSecureFailure);
  agent.Settings().caFile = other.caFile;
  EXPECT_EQ(agent.GetToMemory(W(server.Url("/item.xml")), &body), kSecureFailure);
  agent.Settings().caFile = trusted.caFile;
  EXPECT_EQ(agent.GetToMemory(W(server.Url("/item.xml")), &body), S_OK);
  agent.Settings().caFile.clear();  // back to the system's store
  EXPECT_EQ(agent.GetToMemory(W(server.Url("/item.xml")), &body), kSecureFailure);
  // Only the one trusted handshake reached the handler as a request; the failed handshakes never
  // did.
  EXPECT_EQ(server.CountRequests("/item.xml"), 1u);
}

TEST_F(HttpsTest, RedirectFromHttpsToHttpIsNotFollowed) {
  LoopbackHttpServer plain;
  plain.ServeBytes("/item.xml", "downgraded");
  server.ServeRedirect("/item.xml", plain.Url("/item.xml"));
  agent.Settings().caFile = trusted.caFile;
  std::string body;
  EXPECT_TRUE(Failed(agent.GetToMemory(W(server.Url("/item.xml")), &body)));
  // The plain server gets no request, so the downgrade was stopped before any connection to it.
  EXPECT_EQ(plain.CountRequests("/item.xml"), 0u);
}

}  // namespace
}  // namespace Vantrel::Network
