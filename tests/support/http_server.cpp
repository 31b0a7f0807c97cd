#include "tests/support/http_server.h"

#include <httplib.h>

#include <algorithm>
#include <fstream>
#include <stdexcept>

namespace Vantrel::Testing {
namespace {

constexpr size_t kChunkBytes = 256 * 1024;

// Sends [offset, offset + length) of a source read by `fill` in chunks.
template <typename Fill>
bool SendRange(size_t offset, size_t length, httplib::DataSink& sink, Fill fill) {
  // Only the first min(length, 256 KiB) bytes go out per call, and cpp-httplib calls the provider
  // again at the next offset: a 600 KiB body goes as 256, 256 and 88 KiB. A fill that returns 0,
  // such as a file shorter than announced, makes this return false, and the response ends.
  std::string chunk(std::min(length, kChunkBytes), '\0');
  size_t got = fill(offset, chunk.data(), chunk.size());
  if (got == 0) return false;
  return sink.write(chunk.data(), got);
}

}  // namespace

LoopbackHttpServer::LoopbackHttpServer() : LoopbackHttpServer(Options{}) {}

LoopbackHttpServer::LoopbackHttpServer(Options options) : https_(options.https) {
  // An SSLServer loads the PEM certificate and key here; a failure shows up as is_valid() being
  // false below.
  if (options.https)
    server_ = std::make_unique<httplib::SSLServer>(options.certFile.c_str(),
                                                   options.keyFile.c_str());
  else
    server_ = std::make_unique<httplib::Server>();
  if (!server_->is_valid()) throw std::runtime_error("test server: bad certificate or key");
  // A one-second keep-alive timeout lets idle client connections close soon instead of holding
  // server threads.
  server_->set_keep_alive_timeout(1);
  auto dispatch = [this](const httplib::Request& request, httplib::Response& response) {
    Dispatch(request, response);
  };
  // Only GET is routed; the ".*" pattern hands every path to Dispatch, which does the exact-path
  // lookup.
  server_->Get(".*", dispatch);
  // The system picks a free port, so parallel tests do not collide; 0 or less means binding
  // failed.
  int port = server_->bind_to_any_port("127.0.0.1");
  if (port <= 0) throw std::runtime_error("test server: cannot bind");
  port_ = static_cast<uint16_t>(port);
  // listen_after_bind blocks, so it runs on its own thread; the loop below waits until it runs, so
  // a test can connect as soon as the constructor returns.
  thread_ = std::thread([this] { server_->listen_after_bind(); });
  while (!server_->is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

LoopbackHttpServer::~LoopbackHttpServer() {
  // Release comes first: a handler blocked in Stall would otherwise never return, and the join
  // could wait on it.
  Release();
  server_->stop();
  thread_.join();
}

std::string LoopbackHttpServer::Origin() const {
  return std::string(https_ ? "https" : "http") + "://127.0.0.1:" + std::to_string(port_);
}

std::string LoopbackHttpServer::Url(const std::string& path) const { return Origin() + path; }

void LoopbackHttpServer::Route(const std::string& path, Handler handler) {
  std::lock_guard lock(mutex_);
  // A later route for the same path replaces the earlier one.
  routes_[path] = std::move(handler);
}

void LoopbackHttpServer::Dispatch(const httplib::Request& request, httplib::Response& response) {
  Handler handler;
  {
    std::lock_guard lock(mutex_);
    std::string query;
    // The query is rebuilt from the parsed parameters as name=value pairs joined with '&', e.g.
    // a=1 and b=2 give "a=1&b=2".
    for (const auto& [name, value] : request.params)
      query += (query.empty() ? "" : "&") + name + "=" + value;
    // Every request is recorded here, including those that end up as 404.
    requests_.push_back({request.method, request.path, query, request.get_header_value("Host"),
                         request.get_header_value("User-Agent"), request.remote_port});
    auto found = routes_.find(request.path);
    if (found != routes_.end()) handler = found->second;
  }
  // The handler copy runs outside the lock, so a slow or stalled handler does not block Route,
  // Requests or Release on other threads.
  if (handler)
    handler(request, response);
  else
    response.status = 404;
}

void LoopbackHttpServer::Stall() {
  std::unique_lock lock(mutex_);
  // releasing_ never goes back to false, so after Release every later Stall returns at once.
  released_.wait(lock, [this] { return releasing_; });
}

void LoopbackHttpServer::Release() {
  std::lock_guard lock(mutex_);
  releasing_ = true;
  released_.notify_all();
}

void LoopbackHttpServer::ServeBytes(const std::string& path, std::string body, int status,
                                    std::string contentType) {
  Route(path, [body = std::move(body), status, contentType = std::move(contentType)](
                  const httplib::Request&, httplib::Response& response) {
    response.status = status;
    response.set_content(body, contentType.c_str());
  });
}

void LoopbackHttpServer::ServeFile(const std::string& path, std::string localFile) {
  Route(path, [localFile = std::move(localFile)](const httplib::Request&,
                                                 httplib::Response& response) {
    // The file is opened per request, so its content is read at request time; the shared_ptr keeps
    // the stream alive as long as the provider lambda that reads it.
    auto file = std::make_shared<std::ifstream>(localFile, std::ios::binary);
    if (!*file) {
      response.status = 404;
      return;
    }
    file->seekg(0, std::ios::end);
    size_t size = static_cast<size_t>(file->tellg());
    response.set_content_provider(
        size, "application/octet-stream",
        [file](size_t offset, size_t length, httplib::DataSink& sink) {
          return SendRange(offset, length, sink, [&](size_t at, char* into, size_t room) {
            // Each call seeks to the requested offset before reading, so the read does not depend
            // on where the previous call left the stream.
            file->seekg(static_cast<std::streamoff>(at));
            file->read(into, static_cast<std::streamsize>(room));
            return static_cast<size_t>(file->gcount());
          });
        });
  });
}

void LoopbackHttpServer::ServeGenerated(const std::string& path, uint64_t size) {
  Route(path, [size](const httplib::Request&, httplib::Response& response) {
    response.set_content_provider(
        static_cast<size_t>(size), "application/octet-stream",
        [](size_t offset, size_t length, httplib::DataSink& sink) {
          return SendRange(offset, length, sink, [](size_t at, char* into, size_t room) {
            // Each byte depends only on its absolute position, 'a' + position % 26, so position 27
            // is 'b' whatever the chunking.
            for (size_t i = 0; i < room; ++i) into[i] = static_cast<char>('a' + (at + i) % 26);
            return room;
          });
        });
  });
}

void LoopbackHttpServer::ServeStatus(const std::string& path, int status, std::string body) {
  ServeBytes(path, std::move(body), status, "text/plain");
}

void LoopbackHttpServer::ServeWithoutLength(const std::string& path, std::string body) {
  Route(path, [body = std::move(body)](const httplib::Request&, httplib::Response& response) {
    response.set_chunked_content_provider(
        "application/octet-stream", [body](size_t offset, httplib::DataSink& sink) {
          if (offset < body.size()) {
            // At most 1000 bytes per call: a 2500-byte body goes out as 1000, 1000 and 500, then
            // done() ends the chunked stream. An empty body calls done() at once.
            size_t length = std::min(body.size() - offset, size_t{1000});
            return sink.write(body.data() + offset, length);
          }
          sink.done();
          return true;
        });
  });
}

void LoopbackHttpServer::ServeShortBody(const std::string& path, std::string body,
                                        uint64_t announcedLength) {
  Route(path, [body = std::move(body), announcedLength](const httplib::Request&,
                                                       httplib::Response& response) {
    response.set_content_provider(
        static_cast<size_t>(announcedLength), "application/octet-stream",
        [body](size_t offset, size_t, httplib::DataSink& sink) {
          // The whole remaining body goes in one write; with a 10-byte body announced as 100, the
          // next call has offset 10 and returns false.
          if (offset < body.size()) return sink.write(body.data() + offset, body.size() - offset);
          return false;  // ends the connection before the announced length
        });
  });
}

void LoopbackHttpServer::ServeStallBeforeHeaders(const std::string& path) {
  Route(path, [this](const httplib::Request&, httplib::Response& response) {
    // Blocks before any status or header is set, so the client sees nothing until Release; after
    // that it answers 503.
    Stall();
    response.status = 503;
  });
}

void LoopbackHttpServer::ServeStallAfterBody(const std::string& path, std::string body,
                                             uint64_t announcedLength) {
  Route(path, [this, body = std::move(body), announcedLength](const httplib::Request&,
                                                             httplib::Response& response) {
    response.set_content_provider(
        static_cast<size_t>(announcedLength), "application/octet-stream",
        [this, body](size_t offset, size_t, httplib::DataSink& sink) {
          if (offset < body.size()) return sink.write(body.data() + offset, body.size() - offset);
          // Reached once the body is sent; after Release the false return ends the connection
          // short of the announced length.
          Stall();
          return false;
        });
  });
}

void LoopbackHttpServer::ServeRedirect(const std::string& path, std::string location,
                                       int status) {
  Route(path, [location = std::move(location), status](const httplib::Request&,
                                                       httplib::Response& response) {
    response.set_redirect(location, status);
  });
}

std::vector<RecordedRequest> LoopbackHttpServer::Requests() const {
  std::lock_guard lock(mutex_);
  // Returns a copy, so callers can inspect it while the server keeps recording.
  return requests_;
}

size_t LoopbackHttpServer::CountRequests(const std::string& target) const {
  std::lock_guard lock(mutex_);
  // Compares against the recorded path only; the query is kept apart and plays no part.
  return static_cast<size_t>(std::count_if(requests_.begin(), requests_.end(),
                                           [&](const RecordedRequest& r) { return r.target == target; }));
}

}  // namespace Vantrel::Testing
