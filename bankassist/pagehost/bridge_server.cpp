#include "bankassist/pagehost/bridge_server.h"

#include <httplib.h>
#include <openssl/rand.h>

#include <future>
#include <thread>

#include "bankassist/pagehost/page_resources.h"
#include "platform/mainloop.h"

namespace Vantrel::UI {

using nlohmann::json;
using namespace std::chrono_literals;

namespace {

// The token is 24 random bytes written as 48 lowercase hex digits. When RAND_bytes fails, the
// token is empty, and Start then refuses to serve under a bare prefix.
std::string RandomToken() {
  unsigned char bytes[24];
  if (RAND_bytes(bytes, sizeof bytes) != 1) return {};
  static const char kHex[] = "0123456789abcdef";
  std::string token;
  for (unsigned char b : bytes) {
    token += kHex[b >> 4];
    token += kHex[b & 15];
  }
  return token;
}

void ReplyError(httplib::Response& res, int status, const std::string& message) {
  res.status = status;
  res.set_content(json{{"error", message}}.dump(), "application/json");
}

// Reads the request body as a JSON object; answers 400 and returns nullopt
// when it is not one.
std::optional<json> ReadJsonObject(const httplib::Request& req, httplib::Response& res) {
  // With exceptions turned off, malformed text becomes a discarded value and does not throw on a
  // server thread; valid JSON that is an array or a scalar is refused the same way.
  json body = json::parse(req.body, nullptr, false);
  if (body.is_discarded() || !body.is_object()) {
    ReplyError(res, 400, "the request is not a JSON object");
    return std::nullopt;
  }
  return body;
}

// Runs `task` on the UI thread and waits until it ran (or the host closed).
void RunOnUiThreadAndWait(std::function<void()> task) {
  // The promise is shared with the posted task, so a task that runs after the ten-second wait gave
  // up still sets a live promise.
  auto done = std::make_shared<std::promise<void>>();
  auto finished = done->get_future();
  Platform::PostToMainThread([task = std::move(task), done] {
    task();
    done->set_value();
  });
  // The loop may already have ended; the page then waits no longer than this.
  finished.wait_for(10s);
}

}  // namespace

// Forwarded to by BridgeServer. token_ and programName_ are fixed at construction; port_ and
// authority_ are set only by a successful Start, and Admit and BaseUrl depend on them.
class BridgeServer::Impl {
 public:
  Impl(std::string programName, ResourceLookup resources, std::shared_ptr<PageChannel> channel,
       BridgeHandlers handlers)
      : programName_(std::move(programName)),
        resources_(std::move(resources)),
        channel_(std::move(channel)),
        handlers_(std::move(handlers)),
        token_(RandomToken()) {}

  bool Start() {
    if (token_.empty()) return false;
    // Connections are served by 16 worker threads, and a callc request holds its worker while it
    // waits for the UI thread.
    server_.new_task_queue = [] { return new httplib::ThreadPool(16); };
    server_.set_payload_max_length(kMaxBridgeBody);
    server_.set_tcp_nodelay(true);
    server_.set_keep_alive_max_count(100000);
    // Stopping the server waits for every idle connection to time out, and
    // the engine keeps its connections past a page whose process died.
    server_.set_keep_alive_timeout(2);
    server_.set_read_timeout(30, 0);
    // Admit runs for every request before routing. Handled sends Admit's error reply and skips the
    // route; Unhandled lets routing go on.
    server_.set_pre_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
      return Admit(req, res) ? httplib::Server::HandlerResponse::Unhandled
                             : httplib::Server::HandlerResponse::Handled;
    });
    // For example, token abc and program app.exe give /abc/app.exe/<resource> for pages and
    // /abc/bridge/... for calls; the resource pattern captures the rest of the path as matches[1].
    const std::string prefix = "/" + token_;
    server_.Get(prefix + "/" + programName_ + "/(.+)",
                [this](const httplib::Request& req, httplib::Response& res) { ServeResource(req, res); });
    server_.Get(prefix + "/bridge/events",
                [this](const httplib::Request&, httplib::Response& res) { ServeEvents(res); });
    server_.Post(prefix + "/bridge/callc",
                 [this](const httplib::Request& req, httplib::Response& res) { Callc(req, res); });
    server_.Post(prefix + "/bridge/asyncallc",
                 [this](const httplib::Request& req, httplib::Response& res) { AsyncCallc(req, res); });
    server_.Post(prefix + "/bridge/answer",
                 [this](const httplib::Request& req, httplib::Response& res) { Answer(req, res); });
    server_.Post(prefix + "/bridge/ready",
                 [this](const httplib::Request& req, httplib::Response& res) { Ready(req, res); });
    server_.Post(prefix + "/bridge/complete",
                 [this](const httplib::Request& req, httplib::Response& res) { Complete(req, res); });
    server_.Post(prefix + "/bridge/element",
                 [this](const httplib::Request& req, httplib::Response& res) { Element(req, res); });
    server_.set_error_handler([](const httplib::Request&, httplib::Response& res) {
      if (res.body.empty()) res.set_content("", "text/plain");
    });
    // Port selection is left to the system; a non-positive result means binding failed, and then
    // no thread is started.
    port_ = server_.bind_to_any_port("127.0.0.1");
    if (port_ <= 0) return false;
    authority_ = "127.0.0.1:" + std::to_string(port_);
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    // A stop before the loop started would be lost; wait until it runs.
    while (!server_.is_running()) std::this_thread::sleep_for(1ms);
    return true;
  }

  void Stop() {
    server_.stop();
    if (thread_.joinable()) thread_.join();
  }

  int port() const { return port_; }
  const std::string& token() const { return token_; }
  std::string BaseUrl() const { return "http://" + authority_ + "/" + token_ + "/" + programName_ + "/"; }

 private:
  // The token, the Host and the Origin decide whether a request is ours.
  bool Admit(const httplib::Request& req, httplib::Response& res) {
    const std::string prefix = "/" + token_ + "/";
    if (req.path.compare(0, prefix.size(), prefix) != 0) {
      ReplyError(res, 404, "not found");
      return false;
    }
    // The Host must match exactly, so localhost:<port> is refused even though it reaches the same
    // socket.
    if (req.get_header_value("Host") != authority_) {
      ReplyError(res, 403, "foreign host");
      return false;
    }
    // A request with no Origin header passes; one that names any other origin is refused.
    if (req.has_header("Origin") && req.get_header_value("Origin") != "http://" + authority_) {
      ReplyError(res, 403, "foreign origin");
      return false;
    }
    res.set_header("Cache-Control", "no-store");
    res.set_header("X-Content-Type-Options", "nosniff");
    return true;
  }

  void ServeResource(const httplib::Request& req, httplib::Response& res) {
    // matches[1] is the path after /<token>/<program>/. A null parse, a missing lookup or an
    // unknown resource all answer 404.
    auto resource = ResourceFromPath(req.matches[1].str());
    std::optional<std::string> content;
    if (resource && resources_) content = resources_(resource->type, resource->name);
    if (!content) {
      ReplyError(res, 404, "no such resource");
      return;
    }
    std::string type = ContentTypeFor(*resource);
    // Only types that begin with text/html get the bridge shim injected; every other resource is
    // sent unchanged.
    if (type.rfind("text/html", 0) == 0) *content = InjectShim(*content, BridgeShimSource());
    res.set_content(std::move(*content), type);
  }

  void ServeEvents(httplib::Response& res) {
    // Each events request opens its own stream. The provider and the release callback capture the
    // shared channel, so the stream outlives this handler's return.
    const uint64_t stream = channel_->OpenStream();
    auto channel = channel_;
    res.set_header("Content-Type", "text/event-stream");
    res.set_chunked_content_provider(
        "text/event-stream",
        [channel, stream](size_t, httplib::DataSink& sink) {
          // Waits up to a second for a message. nullopt ends the response, and a failed write on a
          // closed socket also stops the provider.
          auto next = channel->NextStreamMessage(stream, 1000ms);
          if (!next) {
            sink.done();
            return false;
          }
          // An empty message is the keep-alive that finds a dead peer.
          std::string event = next->empty() ? ":\n\n" : "data: " + *next + "\n\n";
          return sink.write(event.data(), event.size());
        },
        [channel, stream](bool) { channel->StreamEnded(stream); });
  }

  // Produces exactly maxCount Variants: more entries than that answer 400. For example, args
  // [1,"x"] with maxCount 5 give 1, "x" and three missing values.
  std::optional<std::vector<Variant>> ReadArgs(const json& body, size_t maxCount,
                                               httplib::Response& res) {
    if (!body.contains("args") || !body["args"].is_array()) {
      ReplyError(res, 400, "args missing");
      return std::nullopt;
    }
    const auto& list = body["args"];
    if (list.size() > maxCount) {
      ReplyError(res, 400, "Invalid number of parameters.");
      return std::nullopt;
    }
    std::vector<Variant> args;
    auto binder = channel_->Binder();
    for (const auto& item : list) {
      auto value = VariantFromJson(item, binder);
      if (!value) {
        ReplyError(res, 400, "a parameter is malformed");
        return std::nullopt;
      }
      args.push_back(std::move(*value));
    }
    // Parameters not given arrive as the missing value.
    while (args.size() < maxCount) args.push_back(Variant::Missing());
    return args;
  }

  // The request thread blocks in ReplyFromSession for the session's first message. A later
  // /bridge/answer that names this session gets the session's next message as its reply.
  void Callc(const httplib::Request& req, httplib::Response& res) {
    auto body = ReadJsonObject(req, res);
    if (!body) return;
    auto args = ReadArgs(*body, 5, res);
    if (!args) return;
    std::array<Variant, 5> five;
    std::move(args->begin(), args->end(), five.begin());
    auto callc = handlers_.callc;
    auto session = channel_->StartCallc([callc, five = std::move(five)]() mutable {
      // Without a callc handler, the page still gets a result, an empty Variant.
      Variant result = callc ? callc(five) : Variant();
      return json{{"kind", "result"}, {"value", VariantToJson(result)}};
    });
    ReplyFromSession(*session, res);
  }

  void ReplyFromSession(CallcSession& session, httplib::Response& res) {
    // nullopt from WaitNext means the channel closed, and this reports it as 503.
    auto next = session.WaitNext();
    if (!next) {
      ReplyError(res, 503, "the program is closing");
      return;
    }
    res.set_content(std::move(*next), "application/json");
  }

  void AsyncCallc(const httplib::Request& req, httplib::Response& res) {
    auto body = ReadJsonObject(req, res);
    if (!body) return;
    auto args = ReadArgs(*body, 6, res);
    if (!args) return;
    std::array<Variant, 6> six;
    std::move(args->begin(), args->end(), six.begin());
    if (handlers_.asyncallc) handlers_.asyncallc(six);
    res.set_content("{}", "application/json");
  }

  void Answer(const httplib::Request& req, httplib::Response& res) {
    auto body = ReadJsonObject(req, res);
    if (!body) return;
    std::string error;
    auto read = ReadPageAnswer(*body, channel_->Binder(), &error);
    if (!read) {
      ReplyError(res, 400, error);
      return;
    }
    std::shared_ptr<CallcSession> session;
    // The session is looked up before anything is delivered, so an unknown or non-numeric session
    // is refused and the answer is dropped.
    if (body->contains("session")) {
      const json& sessionId = (*body)["session"];
      if (sessionId.is_number_unsigned()) session = channel_->FindSession(sessionId.get<uint64_t>());
      if (!session) {
        ReplyError(res, 400, "no such request");
        return;
      }
    }
    channel_->Deliver(read->id, std::move(read->answer));
    if (session) {
      ReplyFromSession(*session, res);
    } else {
      res.set_content("{}", "application/json");
    }
  }

  void Ready(const httplib::Request& req, httplib::Response& res) {
    auto body = ReadJsonObject(req, res);
    if (!body) return;
    std::string url = (*body).value("url", "");
    auto handler = handlers_.documentReady;
    auto channel = channel_;
    // The page's request returns only after documentReady ran and the channel was marked ready, or
    // after the ten-second limit.
    RunOnUiThreadAndWait([handler, channel, url] {
      if (handler) handler(url);
      channel->SetReady();
    });
    res.set_content("{}", "application/json");
  }

  void Complete(const httplib::Request& req, httplib::Response& res) {
    auto body = ReadJsonObject(req, res);
    if (!body) return;
    // A missing member reads as null and fails the integer check below.
    const json& width = (*body)["width"];
    const json& height = (*body)["height"];
    if (!width.is_number_integer() || !height.is_number_integer()) {
      ReplyError(res, 400, "size missing");
      return;
    }
    std::string url = body->value("url", "");
    int w = width.get<int>(), h = height.get<int>();
    // Unlike Ready, this posts the handler and replies at once.
    if (auto handler = handlers_.documentComplete)
      Platform::PostToMainThread([handler, url, w, h] { handler(url, w, h); });
    res.set_content("{}", "application/json");
  }

  void Element(const httplib::Request& req, httplib::Response& res) {
    auto body = ReadJsonObject(req, res);
    if (!body) return;
    if (!(*body)["id"].is_string() || !(*body)["event"].is_string()) {
      ReplyError(res, 400, "id or event missing");
      return;
    }
    std::string id = (*body)["id"], event = (*body)["event"];
    if (auto handler = handlers_.elementEvent)
      Platform::PostToMainThread([handler, id, event] { handler(id, event); });
    res.set_content("{}", "application/json");
  }

  const std::string programName_;
  ResourceLookup resources_;
  std::shared_ptr<PageChannel> channel_;
  BridgeHandlers handlers_;
  const std::string token_;
  httplib::Server server_;
  std::thread thread_;
  int port_ = 0;
  std::string authority_;
};

BridgeServer::BridgeServer(std::string programName, ResourceLookup resources,
                           std::shared_ptr<PageChannel> channel, BridgeHandlers handlers)
    : impl_(std::make_unique<Impl>(std::move(programName), std::move(resources), std::move(channel),
                                   std::move(handlers))) {}
// Destruction stops the server and joins its thread; the joinable check lets this follow an
// earlier Stop.
BridgeServer::~BridgeServer() { Stop(); }
bool BridgeServer::Start() { return impl_->Start(); }
void BridgeServer::Stop() { impl_->Stop(); }
int BridgeServer::port() const { return impl_->port(); }
const std::string& BridgeServer::token() const { return impl_->token(); }
std::string BridgeServer::BaseUrl() const { return impl_->BaseUrl(); }
std::string BridgeServer::ResourceUrl(std::string_view resourceName) const {
  return BaseUrl() + std::string(resourceName);
}

}  // namespace Vantrel::UI
