// The loopback server: who is admitted, what it serves, and how malformed
// bridge requests are answered without running any command.
#include "bankassist/pagehost/bridge_server.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <future>

#include "platform/mainloop.h"

namespace Vantrel::UI {
namespace {

using nlohmann::json;
using namespace std::chrono_literals;

// Each test gets a loopback server backed by a resource lookup that knows two resources, and
// handlers that count and record commands instead of running them.
class BridgeServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Platform::InitMainThread();
    // DispatchPending returns false when it meets a quit, so looping until it returns true clears
    // quits and tasks left over from earlier tests.
    while (!Platform::DispatchPending()) {
    }
    channel = std::make_shared<PageChannel>(std::this_thread::get_id());
    BridgeHandlers handlers;
    // Records its arguments and answers Bool(true), which comes back to the page as
    // {"vt":11,"v":true}.
    handlers.callc = [this](const std::array<Variant, 5>& args) {
      ++commandsRun;
      lastArgs = args;
      return Variant::Bool(true);
    };
    handlers.asyncallc = [this](const std::array<Variant, 6>&) { ++commandsRun; };
    // Only HTML/129 and css/MAIN.css exist; any other pair gives nullopt, which the server answers
    // with 404.
    auto lookup = [](std::wstring_view type, std::wstring_view name) -> std::optional<std::string> {
      if (type == L"HTML" && name == L"129") return std::string("<html><head></head><body>page</body></html>");
      if (type == L"css" && name == L"MAIN.css") return std::string("body{}");
      return std::nullopt;
    };
    server = std::make_unique<BridgeServer>("bankassist", lookup, channel, handlers);
    ASSERT_TRUE(server->Start());
    authority = "127.0.0.1:" + std::to_string(server->port());
    client = std::make_unique<httplib::Client>("127.0.0.1", server->port());
  }
  void TearDown() override {
    channel->Close();
    server->Stop();
  }

  // Every address starts with the token as its first segment; a request without it gets 404.
  std::string Path(const std::string& rest) const { return "/" + server->token() + "/" + rest; }

  // Sends a bridge request while the main loop turns, as the program's does.
  httplib::Result Post(const std::string& rest, const std::string& body,
                       httplib::Headers headers = {}) {
    return PostTo(Path(rest), body, std::move(headers));
  }
  httplib::Result PostTo(const std::string& path, const std::string& body,
                         httplib::Headers headers = {}) {
    // The request runs on another thread while this thread turns the main loop; the captured
    // references stay valid because get() waits for the task.
    auto sent = std::async(std::launch::async, [&] {
      return client->Post(path.c_str(), headers, body, "application/json");
    });
    while (sent.wait_for(0ms) != std::future_status::ready) Platform::DispatchPending();
    return sent.get();
  }

  std::shared_ptr<PageChannel> channel;
  std::unique_ptr<BridgeServer> server;
  std::unique_ptr<httplib::Client> client;
  std::string authority;
  // Counts handler runs, so refused or malformed requests can be shown to run nothing.
  std::atomic<int> commandsRun{0};
  std::array<Variant, 5> lastArgs;
};

TEST_F(BridgeServerTest, AddressIsLoopbackWithTheToken) {
  EXPECT_EQ(server->BaseUrl(), "http://" + authority + "/" + server->token() + "/bankassist/");
  // The token must be at least 32 characters long.
  EXPECT_GE(server->token().size(), 32u);
}

struct AdmissionCase {
  const char* name;
  bool withToken;
  const char* host;    // nullptr: the server's own
  const char* origin;  // nullptr: none; "self": the server's own
  // Expected status of the page GET; the callc POST that follows must succeed exactly when this is
  // 200.
  int status;
};

class BridgeAdmission : public BridgeServerTest,
                        public ::testing::WithParamInterface<AdmissionCase> {};

TEST_P(BridgeAdmission, RefusesWhatIsNotThePage) {
  const auto& c = GetParam();
  httplib::Headers headers;
  if (c.host) headers.emplace("Host", c.host);
  if (c.origin)
    headers.emplace("Origin", std::string(c.origin) == "self" ? "http://" + authority : c.origin);
  std::string path = c.withToken ? Path("bankassist/129") : "/bankassist/129";
  auto res = client->Get(path.c_str(), headers);
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, c.status);
  // The bridge itself is refused the same way, and nothing runs.
  auto callc = PostTo(c.withToken ? Path("bridge/callc") : "/bridge/callc", R"({"args":[]})", headers);
  ASSERT_TRUE(callc);
  EXPECT_EQ(callc->status == 200, c.status == 200);
  // The GET runs no command, so an admitted request counts one run, from the POST.
  EXPECT_EQ(commandsRun, c.status == 200 ? 1 : 0);
}

// "localhost" is refused even though it is a loopback name: only the literal authority passes. An
// Origin of "null" is refused like a foreign one.
INSTANTIATE_TEST_SUITE_P(
    Requests, BridgeAdmission,
    ::testing::Values(AdmissionCase{"OwnPage", true, nullptr, nullptr, 200},
                      AdmissionCase{"OwnOrigin", true, nullptr, "self", 200},
                      AdmissionCase{"NoToken", false, nullptr, nullptr, 404},
                      AdmissionCase{"OtherHost", true, "evil.example:80", nullptr, 403},
                      AdmissionCase{"LocalhostName", true, "localhost", nullptr, 403},
                      AdmissionCase{"ForeignOrigin", true, nullptr, "http://evil.example", 403},
                      AdmissionCase{"NullOrigin", true, nullptr, "null", 403}),
    [](const auto& info) { return info.param.name; });

// The HTML page gets the shim right after its <head> tag; other resources are served byte for byte
// with a type that follows their extension.
TEST_F(BridgeServerTest, ServesResourcesAndGivesThePageTheShim) {
  auto page = client->Get(Path("bankassist/129").c_str());
  ASSERT_TRUE(page);
  EXPECT_EQ(page->status, 200);
  EXPECT_EQ(page->get_header_value("Content-Type"), "text/html; charset=utf-8");
  EXPECT_NE(page->body.find("<head><script type=\"text/javascript\">"), std::string::npos);
  EXPECT_NE(page->body.find("asyncallc"), std::string::npos);

  auto css = client->Get(Path("bankassist/css/MAIN.css").c_str());
  ASSERT_TRUE(css);
  EXPECT_EQ(css->status, 200);
  EXPECT_EQ(css->body, "body{}");
  EXPECT_EQ(css->get_header_value("Content-Type"), "text/css; charset=utf-8");

  auto missing = client->Get(Path("bankassist/js/none.js").c_str());
  ASSERT_TRUE(missing);
  EXPECT_EQ(missing->status, 404);
}

// Only two arguments are sent: the {"vt":0} one arrives empty, and the three that are not sent
// arrive marked missing.
TEST_F(BridgeServerTest, CallcRunsOnTheUiThreadWithMissingParameters) {
  auto res = Post("bridge/callc", R"({"args":[{"vt":8,"v":"get_version"},{"vt":0}]})");
  ASSERT_TRUE(res);
  ASSERT_EQ(res->status, 200) << res->body;
  EXPECT_EQ(json::parse(res->body), (json{{"kind", "result"}, {"value", {{"vt", 11}, {"v", true}}}}));
  EXPECT_TRUE(lastArgs[0] == Variant::Text(L"get_version"));
  EXPECT_TRUE(lastArgs[1].IsEmpty());
  for (int i = 2; i < 5; ++i) EXPECT_TRUE(lastArgs[i].IsMissing()) << i;
}

struct MalformedRequest {
  const char* name;
  const char* path;
  std::string body;
  int status;
};

class BridgeMalformed : public BridgeServerTest,
                        public ::testing::WithParamInterface<MalformedRequest> {};

// After each malformed request a valid callc must still succeed, so a bad body leaves the server
// serving.
TEST_P(BridgeMalformed, GetsAnErrorAndRunsNothing) {
  const auto& c = GetParam();
  auto res = Post(c.path, c.body);
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, c.status) << res->body;
  EXPECT_EQ(commandsRun, 0);
  // The server keeps serving.
  auto after = Post("bridge/callc", R"({"args":[]})");
  ASSERT_TRUE(after);
  EXPECT_EQ(after->status, 200);
}

// callc takes at most five arguments and asyncallc at most six. vt 3 with a string value is
// refused. An answer needs a numeric id and a session that exists. A body one byte over
// kMaxBridgeBody gets 413.
INSTANTIATE_TEST_SUITE_P(
    Requests, BridgeMalformed,
    ::testing::Values(
        MalformedRequest{"NotJson", "bridge/callc", "{args:", 400},
        MalformedRequest{"NotAnObject", "bridge/callc", "[1,2]", 400},
        MalformedRequest{"ArgsNotAList", "bridge/callc", R"({"args":5})", 400},
        MalformedRequest{"SixArgsToCallc", "bridge/callc", R"({"args":[{"vt":0},{"vt":0},{"vt":0},{"vt":0},{"vt":0},{"vt":0}]})", 400},
        MalformedRequest{"SevenArgsToAsyncallc", "bridge/asyncallc", R"({"args":[{"vt":0},{"vt":0},{"vt":0},{"vt":0},{"vt":0},{"vt":0},{"vt":0}]})", 400},
        MalformedRequest{"WrongValueType", "bridge/callc", R"({"args":[{"vt":3,"v":"1"}]})", 400},
        MalformedRequest{"UnknownAnswer", "bridge/answer", R"({"id":"x","hr":0})", 400},
        MalformedRequest{"AnswerToNoRequest", "bridge/answer", R"({"id":1,"hr":0,"session":99})", 400},
        MalformedRequest{"HugeBody", "bridge/callc", std::string(kMaxBridgeBody + 1, ' '), 413}),
    [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace Vantrel::UI
