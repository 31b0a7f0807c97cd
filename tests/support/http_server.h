// A loopback HTTP or HTTPS server for tests, on 127.0.0.1 and a free port,
// started by the constructor and stopped by the destructor. Each path answers
// as the test sets it up: bytes, a file streamed from disk, a status, a body
// without Content-Length, a body shorter than announced, a stalled
// connection, a redirect. Unknown paths answer 404. Every request is recorded.
//
// Threads: set up routes before or while requests run; every member may be
// called from any thread.
#pragma once
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace httplib {
class Server;
struct Request;
struct Response;
}  // namespace httplib

namespace Vantrel::Testing {

struct RecordedRequest {
  std::string method;
  std::string target;     // path as requested (absolute-form through a proxy)
  std::string query;      // the query string as received, without '?'
  std::string host;       // the Host header
  std::string userAgent;  // the User-Agent header
  int remotePort = 0;     // tells connections apart
};

class LoopbackHttpServer {
 public:
  struct Options {
    bool https = false;
    std::string certFile;  // PEM server certificate and key, for https
    std::string keyFile;
  };

  LoopbackHttpServer();
  explicit LoopbackHttpServer(Options options);
  ~LoopbackHttpServer();
  LoopbackHttpServer(const LoopbackHttpServer&) = delete;
  LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

  uint16_t Port() const { return port_; }
  // "http://127.0.0.1:<port>" or "https://127.0.0.1:<port>".
  std::string Origin() const;
  // Origin() + path.
  std::string Url(const std::string& path) const;

  void ServeBytes(const std::string& path, std::string body, int status = 200,
                  std::string contentType = "application/octet-stream");
  // Streams the file's content at request time, with Content-Length.
  void ServeFile(const std::string& path, std::string localFile);
  // `size` bytes of a repeating pattern, made while sending.
  void ServeGenerated(const std::string& path, uint64_t size);
  void ServeStatus(const std::string& path, int status, std::string body = "");
  // Chunked: the response carries no Content-Length.
  void ServeWithoutLength(const std::string& path, std::string body);
  // Announces `announcedLength` bytes, sends `body` and closes the connection.
  void ServeShortBody(const std::string& path, std::string body, uint64_t announcedLength);
  // Never answers: the connection stays open without headers until the server
  // stops or Release() is called.
  void ServeStallBeforeHeaders(const std::string& path);
  // Sends the headers (announcing `announcedLength`) and `body`, then stalls.
  void ServeStallAfterBody(const std::string& path, std::string body, uint64_t announcedLength);
  void ServeRedirect(const std::string& path, std::string location, int status = 302);

  // Lets stalled responses end.
  void Release();

  std::vector<RecordedRequest> Requests() const;
  size_t CountRequests(const std::string& target) const;

 private:
  using Handler = std::function<void(const httplib::Request&, httplib::Response&)>;
  void Route(const std::string& path, Handler handler);
  void Dispatch(const httplib::Request& request, httplib::Response& response);
  // Waits until released or stopped.
  void Stall();

  std::unique_ptr<httplib::Server> server_;
  std::thread thread_;
  uint16_t port_ = 0;
  bool https_ = false;

  mutable std::mutex mutex_;
  std::condition_variable released_;
  bool releasing_ = false;
  std::map<std::string, Handler> routes_;
  std::vector<RecordedRequest> requests_;
};

}  // namespace Vantrel::Testing
