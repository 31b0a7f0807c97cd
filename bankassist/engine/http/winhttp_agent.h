// The HTTP client: one agent object that fetches over http and https into
// memory or to a file, keeping one connection while consecutive requests go
// to the same host and port. Synchronous; every call blocks its thread.
//
// Threads: an agent is not thread-safe and holds no locks; use each agent from
// one thread at a time (the program's agent from the job thread).
#pragma once
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>

#include "bankassist/engine/http/download_progress.h"
#include "platform/winerror.h"

namespace Vantrel::Network {

inline constexpr uint32_t WINHTTP_FLAG_SECURE = 0x00800000;

// Owns one handle of the transfer library; the derived classes close it when
// they go.
class CWinHttp {
 public:
  CWinHttp() = default;
  CWinHttp(const CWinHttp&) = delete;
  CWinHttp& operator=(const CWinHttp&) = delete;
  virtual ~CWinHttp() = default;
  bool IsOpen() const { return handle_ != nullptr; }

 protected:
  void* handle_ = nullptr;
};

// Settings every request of a session uses.
struct HttpSessionSettings {
  std::string userAgent = "Mozilla/5.0";
  // When a peer stops answering: time to connect, and time without any data
  // received before the request is given up.
  std::chrono::milliseconds connectTimeout{60000};
  std::chrono::milliseconds receiveTimeout{30000};
  // Certificates trusted for https; empty means the system's store.
  std::string caFile;
};

// The session: settings and the caches its connections share (name lookups,
// TLS sessions). Proxies come from the standard environment variables
// (http_proxy, https_proxy, no_proxy).
class CWinHttpSession : public CWinHttp {
 public:
  CWinHttpSession();
  ~CWinHttpSession() override;
  void* Share() const { return handle_; }
  HttpSessionSettings settings;
};

// One connection to a host and port; it stays open between requests.
class CWinHttpConnect : public CWinHttp {
 public:
  CWinHttpConnect(CWinHttpSession& session, std::wstring host, uint16_t port);
  ~CWinHttpConnect() override;
  const std::wstring& Host() const { return host_; }
  uint16_t Port() const { return port_; }
  void* Transfer() const { return handle_; }

 private:
  std::wstring host_;
  uint16_t port_;
};

// One request on a connection; it lives for one call of the agent.
class CWinHttpRequest : public CWinHttp {
 public:
  CWinHttpRequest(CWinHttpConnect& connection, std::string url);
  ~CWinHttpRequest() override;
  const std::string& Url() const { return url_; }
  CWinHttpConnect& Connection() const { return connection_; }

 private:
  CWinHttpConnect& connection_;
  std::string url_;
};

class CWinHttpAgent {
 public:
  CWinHttpAgent();
  CWinHttpAgent(const CWinHttpAgent&) = delete;
  CWinHttpAgent& operator=(const CWinHttpAgent&) = delete;
  virtual ~CWinHttpAgent();

  // False when the session could not be opened; the program cannot start then.
  bool IsOpen() const { return session_.IsOpen(); }
  HttpSessionSettings& Settings() { return session_.settings; }

  // The request path of `url`. A URL that is not absolute http(s) is a path
  // on the current connection: the base path followed by the URL text. An
  // absolute URL opens (or keeps) the connection to its host and port, whose
  // host is compared case-sensitively; its query is not sent.
  std::wstring ResolveUrl(const std::wstring& url);

  // GET into memory. A body larger than `maxBytes` fails with
  // ERROR_FILE_TOO_LARGE (as a result code) and leaves `body` empty.
  HRESULT GetToMemory(const std::wstring& url, std::string* body,
                      size_t maxBytes = std::numeric_limits<size_t>::max());

  // GET to a file, written chunk by chunk as it arrives, with reports to
  // ProgressCallback. A failed download leaves the partly written file.
  HRESULT GetToFile(const std::wstring& url, const DownloadContext* context,
                    const std::wstring& filePath);

  // The state ResolveUrl keeps, for callers that need to know.
  uint32_t RequestFlags() const { return requestFlags_; }
  const std::wstring& Host() const { return host_; }
  const std::wstring& BasePath() const { return basePath_; }
  uint16_t Port() const { return port_; }

 protected:
  // Reserved; no operation calls it.
  virtual void ReservedHook(CWinHttp& /*handle*/) {}
  // After a new connection has been opened.
  virtual void OnConnect(CWinHttpConnect& /*connection*/) {}
  // With each request, before it is sent.
  virtual void OnBeforeSend(CWinHttpRequest& /*request*/) {}
  // With the HTTP status of each response; false refuses it.
  virtual bool OnStatus(CWinHttpRequest& /*request*/, uint32_t /*status*/) { return true; }

 private:
  friend class TransferRun;
  class ResponseSink;
  class MemorySink;
  class FileSink;
  HRESULT Get(const std::wstring& url, ResponseSink& sink);
  void CloseConnection();

  uint32_t requestFlags_ = 0;
  CWinHttpSession session_;
  std::unique_ptr<CWinHttpConnect> connection_;
  std::wstring host_;
  std::wstring basePath_;
  uint16_t port_ = 0;
};

// The program's one agent.
class AssistantHttp : public CWinHttpAgent {
 public:
  // Created on first use and kept until the process ends; start-up asks for
  // it first and stops when it is not open.
  static AssistantHttp& Instance();
};

}  // namespace Vantrel::Network
