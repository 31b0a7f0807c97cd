// Loading the configuration: from the server, from the cached copy when the
// server cannot be used, from a local file; and where the copy lives.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

#include "bankassist/app/engine_options.h"
#include "bankassist/engine/config/config_retrieval.h"
#include "bankassist/engine/config/file_helpers.h"
#include "bankassist/engine/http/http_errors.h"
#include "platform/text.h"
#include "tests/support/http_server.h"
#include "tests/support/sysroot.h"

namespace Vantrel::Assistant {
namespace {

using Network::CWinHttpAgent;
using Testing::LoopbackHttpServer;

// kGood and kCached have the same shape and differ only in the text of data "d", so
// GetDataValue("d") shows which of the two documents was read.
const std::string kGood =
    "<checkitems base=\"b\"><data name=\"d\">fresh</data><item name=\"i\"/></checkitems>";
const std::string kCached =
    "<checkitems base=\"b\"><data name=\"d\">cached</data><item name=\"i\"/></checkitems>";

// A path counts as existing when it can be opened for reading.
bool Exists(const std::string& path) { return std::ifstream(path).good(); }

class LoadTest : public testing::Test {
 protected:
  void SetUp() override {
    // Without this, a proxy set in the environment would take the loopback requests, since the
    // agent reads its proxy from there.
    unsetenv("http_proxy");
    // The cache option is process-wide, so it is switched on here and back off in TearDown to keep
    // other tests from inheriting it.
    SetEngineOption(ConfigCache, 1);
    // A one-second receive timeout makes the "Stalled" case end quickly instead of waiting for the
    // default.
    agent.Settings().receiveTimeout = std::chrono::seconds(1);
  }
  void TearDown() override { SetEngineOption(ConfigCache, 0); }

  std::wstring Location() const {
    // An empty location means the fixture's own live server; UseDeadServer and some tests fill it
    // to point elsewhere.
    return location.empty() ? Text::FromUtf8(server.Url("/ocx/download/item.xml")) : location;
  }
  // Points the load at a port where nothing listens any more.
  void UseDeadServer() {
    // The server exists only until this function returns, so its port is closed by the time Load
    // uses the URL.
    LoopbackHttpServer gone;
    location = Text::FromUtf8(gone.Url("/ocx/download/item.xml"));
  }
  std::string CachePath() const { return CachedConfigPath(Location()); }
  void PutCachedCopy(const std::string& content) const {
    // WriteFile takes a path relative to the sysroot, so the sysroot prefix and the following
    // separator (+1) are cut off; this needs CachedConfigPath to lie under the sysroot.
    std::string relative = CachePath().substr(sysroot.path().size() + 1);
    sysroot.WriteFile(relative, content);
  }
  HRESULT Load() { return LoadConfiguration(agent, model, Location()); }

  Testing::TempSysroot sysroot;
  LoopbackHttpServer server;
  CWinHttpAgent agent;
  ConfigModel model;
  std::wstring location;
};

TEST_F(LoadTest, CachedCopyIsAHiddenFileNamedByTheUrlsMd5) {
  // The copy sits under the sysroot's home cache folder, with a leading dot, the MD5 hex of the
  // UTF-8 URL as its name and ".mdc" as its extension.
  std::string expected = sysroot.path() + "/home/user/.cache/vantrel/." +
                         DigestHex(server.Url("/ocx/download/item.xml"), kDigestMd5) + ".mdc";
  EXPECT_EQ(CachePath(), expected);
}

TEST_F(LoadTest, FetchedDocumentIsReadAndReplacesTheCopy) {
  server.ServeBytes("/ocx/download/item.xml", kGood);
  // A stale copy is placed first, so the check below proves the fetched bytes overwrote it.
  PutCachedCopy(kCached);
  EXPECT_EQ(Load(), S_OK);
  EXPECT_EQ(model.GetDataValue("d"), "fresh");
  EXPECT_EQ(sysroot.ReadFile(CachePath().substr(sysroot.path().size() + 1)), kGood);
}

TEST_F(LoadTest, FirstFetchCreatesTheCacheFolder) {
  server.ServeBytes("/ocx/download/item.xml", kGood);
  EXPECT_EQ(Load(), S_OK);
  // No copy was placed beforehand, so the folder chain under the sysroot home must be made by the
  // load itself.
  EXPECT_TRUE(Exists(CachePath()));
}

// The server cannot be used: the copy is read when there is one (result 1)
// and left as it was; without one the fetch's failure is the answer.
struct FallbackCase {
  const char* name;
  bool haveCopy;
  // Checked only when haveCopy is false; each name appears once, so each failure is tested in just
  // one of the two branches.
  HRESULT withoutCopy;
};

class FallbackTest : public LoadTest, public testing::WithParamInterface<FallbackCase> {
 protected:
  void Serve() {
    std::string name = GetParam().name;
    if (name == "NotFound") server.ServeStatus("/ocx/download/item.xml", 404);
    if (name == "ServerError") server.ServeStatus("/ocx/download/item.xml", 500);
    if (name == "Truncated") server.ServeShortBody("/ocx/download/item.xml", kGood.substr(0, 20), 500);
    if (name == "Stalled") server.ServeStallBeforeHeaders("/ocx/download/item.xml");
    if (name == "NoServer") UseDeadServer();
    // One byte over kMaxConfigurationBytes, the smallest body the size limit must refuse.
    if (name == "TooLarge")
      server.ServeGenerated("/ocx/download/item.xml", kMaxConfigurationBytes + 1);
  }
};

TEST_P(FallbackTest, UsesTheCopyOrAnswersTheFetchFailure) {
  Serve();
  if (GetParam().haveCopy) {
    PutCachedCopy(kCached);
    EXPECT_EQ(Load(), S_FALSE);
    EXPECT_EQ(model.GetDataValue("d"), "cached");
    // The copy must be byte-for-byte unchanged after a fallback read.
    EXPECT_EQ(sysroot.ReadFile(CachePath().substr(sysroot.path().size() + 1)), kCached);
  } else {
    EXPECT_EQ(Load(), GetParam().withoutCopy);
    EXPECT_EQ(model.ItemCount(), 0u);
    // A failed fetch without a copy must not leave a file behind.
    EXPECT_FALSE(Exists(CachePath()));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Retrieval, FallbackTest,
    testing::Values(
        FallbackCase{"NotFound", true, E_FAIL}, FallbackCase{"ServerError", false, E_FAIL},
        FallbackCase{"Truncated", true, E_FAIL},
        FallbackCase{"Stalled", false, HresultFromWin32(Network::ERROR_WINHTTP_TIMEOUT)},
        FallbackCase{"TooLarge", true, HresultFromWin32(ERROR_FILE_TOO_LARGE)},
        FallbackCase{"NoServer", false, HresultFromWin32(Network::ERROR_WINHTTP_CANNOT_CONNECT)}),
    [](const testing::TestParamInfo<FallbackCase>& info) { return info.param.name; });

TEST_F(LoadTest, NoServerAfterAnEarlierRunReadsTheCopy) {
  auto live = std::make_unique<LoopbackHttpServer>();
  live->ServeBytes("/item.xml", kGood);
  location = Text::FromUtf8(live->Url("/item.xml"));
  // The first load runs with a live server and writes the copy named after this URL.
  ASSERT_EQ(Load(), S_OK);
  live.reset();
  ConfigModel later;
  // A fresh model proves the "fresh" value below comes from the copy written by the first load,
  // since the server is gone.
  EXPECT_EQ(LoadConfiguration(agent, later, location), S_FALSE);
  EXPECT_EQ(later.GetDataValue("d"), "fresh");
}

TEST_F(LoadTest, DocumentThatDoesNotReadFailsAndKeepsTheCopy) {
  // A body that is not a checkitems document, such as a sign-in page, must fail to read, leave the
  // model empty and leave the copy untouched.
  server.ServeBytes("/ocx/download/item.xml", "<html><body>Sign in to the network</body></html>");
  PutCachedCopy(kCached);
  EXPECT_EQ(Load(), E_FAIL);
  EXPECT_EQ(model.ItemCount(), 0u);
  EXPECT_EQ(sysroot.ReadFile(CachePath().substr(sysroot.path().size() + 1)), kCached);
}

TEST_F(LoadTest, CachedCopyThatDoesNotReadFails) {
  server.ServeStatus("/ocx/download/item.xml", 404);
  PutCachedCopy("<broken");
  // A copy that cannot be parsed yields E_FAIL rather than S_FALSE.
  EXPECT_EQ(Load(), E_FAIL);
}

TEST_F(LoadTest, WithoutTheCacheOptionNoCopyIsKeptOrUsed) {
  SetEngineOption(ConfigCache, 0);
  server.ServeBytes("/ocx/download/item.xml", kGood);
  EXPECT_EQ(Load(), S_OK);
  // With the option off, a successful fetch writes no copy.
  EXPECT_FALSE(Exists(CachePath()));
  server.ServeStatus("/ocx/download/item.xml", 404);
  PutCachedCopy(kCached);
  // An existing copy is ignored too, so the 404 is the answer.
  EXPECT_EQ(Load(), E_FAIL);
}

TEST_F(LoadTest, LocalPathIsReadWithoutACopy) {
  sysroot.WriteFile("config/item.xml", kGood);
  EXPECT_EQ(LoadConfiguration(agent, model, Text::FromUtf8(sysroot / "config/item.xml")), S_OK);
  EXPECT_EQ(model.GetDataValue("d"), "fresh");
  // A missing local file answers the file-not-found code rather than falling back.
  EXPECT_EQ(LoadConfiguration(agent, model, Text::FromUtf8(sysroot / "config/none.xml")),
            HresultFromWin32(ERROR_FILE_NOT_FOUND));
  // No request reached the server, so local paths never go through HTTP.
  EXPECT_TRUE(server.Requests().empty());
}

struct LocationCase {
  const char* location;
  bool local;
};

class LocationKindTest : public testing::TestWithParam<LocationCase> {};

TEST_P(LocationKindTest, LocalUnlessItBeginsWithHttp) {
  EXPECT_EQ(IsLocalConfigLocation(Text::FromUtf8(GetParam().location)), GetParam().local);
}

INSTANTIATE_TEST_SUITE_P(Retrieval, LocationKindTest,
                         testing::Values(LocationCase{"https://b.example/item.xml", false},
                                         LocationCase{"HTTP://b.example/item.xml", false},
                                         LocationCase{"httpdocs/item.xml", false},
                                         LocationCase{"/etc/vantrel/item.xml", true},
                                         LocationCase{"htt", true}, LocationCase{"", true}));

TEST(ConfigUrl, EnvironmentOverridesTheBuiltInLocation) {
  unsetenv("VANTREL_CONFIG_URL");
  std::wstring builtIn = ConfigUrl();
  EXPECT_FALSE(builtIn.empty());
  setenv("VANTREL_CONFIG_URL", "http://127.0.0.1:1/item.xml", 1);
  EXPECT_EQ(ConfigUrl(), L"http://127.0.0.1:1/item.xml");
  // An empty value counts as unset, so the built-in location comes back.
  setenv("VANTREL_CONFIG_URL", "", 1);
  EXPECT_EQ(ConfigUrl(), builtIn);
  // Removed at the end so later tests see the built-in location.
  unsetenv("VANTREL_CONFIG_URL");
}

}  // namespace
}  // namespace Vantrel::Assistant
