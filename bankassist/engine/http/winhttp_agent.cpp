#include "bankassist/engine/http/winhttp_agent.h"

#include <curl/curl.h>

#include <algorithm>
#include <utility>

#include "bankassist/engine/http/http_errors.h"
#include "bankassist/engine/http/url_parts.h"
#include "platform/filestream.h"
#include "platform/text.h"

namespace Vantrel::Network {
namespace {

// Large reads keep a fast loopback or LAN download from being bound by
// per-chunk overhead; memory stays small.
constexpr long kReceiveBufferBytes = 256 * 1024;
// Redirects are followed as the platform's client follows them.
constexpr long kMaxRedirects = 10;

// Bytes that may not appear in a request line are sent percent-encoded.
std::string EscapePath(const std::string& path) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string escaped;
  escaped.reserve(path.size());
  for (unsigned char c : path) {
    if (c <= 0x20 || c >= 0x7F) {
      escaped += '%';
      escaped += kHex[c >> 4];
      escaped += kHex[c & 0xF];
    } else {
      escaped += static_cast<char>(c);
    }
  }
  return escaped;
}

}  // namespace

CWinHttpSession::CWinHttpSession() {
  // Thread-safe since libcurl 7.84; calls after the first only count.
  curl_global_init(CURL_GLOBAL_DEFAULT);
  CURLSH* share = curl_share_init();
  if (!share) return;
  curl_share_setopt(share, CURLSHOPT_SHARE, CURL_LOCK_DATA_DNS);
  curl_share_setopt(share, CURLSHOPT_SHARE, CURL_LOCK_DATA_SSL_SESSION);
  handle_ = share;
}

CWinHttpSession::~CWinHttpSession() {
  if (handle_) curl_share_cleanup(static_cast<CURLSH*>(handle_));
  handle_ = nullptr;
}

CWinHttpConnect::CWinHttpConnect(CWinHttpSession& session, std::wstring host, uint16_t port)
    : host_(std::move(host)), port_(port) {
  CURL* easy = curl_easy_init();
  if (!easy) return;
  curl_easy_setopt(easy, CURLOPT_SHARE, static_cast<CURLSH*>(session.Share()));
  // One connection: going to another host or port closes this object.
  curl_easy_setopt(easy, CURLOPT_MAXCONNECTS, 1L);
  handle_ = easy;
}

CWinHttpConnect::~CWinHttpConnect() {
  if (handle_) curl_easy_cleanup(static_cast<CURL*>(handle_));
  handle_ = nullptr;
}

CWinHttpRequest::CWinHttpRequest(CWinHttpConnect& connection, std::string url)
    : connection_(connection), url_(std::move(url)) {
  handle_ = connection.Transfer();
}

// The transfer handle belongs to the connection, which keeps it open.
CWinHttpRequest::~CWinHttpRequest() { handle_ = nullptr; }

// Where a response's body goes. Begin is called once, before the first byte,
// with the announced length (-1 when none); a non-zero answer ends the
// transfer with that error.
class CWinHttpAgent::ResponseSink {
 public:
  virtual ~ResponseSink() = default;
  virtual LSTATUS Begin(int64_t contentLength) = 0;
  virtual LSTATUS Write(const char* data, size_t size) = 0;
  // The response's status was refused; nothing of it is kept.
  virtual void Refused() {}
};

// Runs one request: libcurl's callbacks land here.
class TransferRun {
 public:
  TransferRun(CWinHttpAgent& agent, CWinHttpRequest& request,
              CWinHttpAgent::ResponseSink& sink)
      : agent_(agent), request_(request), sink_(sink) {}

  // The result of the request: 0, or the first failure met.
  HRESULT Run() {
    CURL* easy = static_cast<CURL*>(request_.Connection().Transfer());
    Configure(easy);
    CURLcode code = curl_easy_perform(easy);
    // A response without a body reaches no write callback.
    if (code == CURLE_OK && !started_) Start(easy);
    if (stalled_) return HresultFromWin32(ERROR_WINHTTP_TIMEOUT);
    if (refused_) return E_FAIL;
    if (sinkError_ != ERROR_SUCCESS) return HresultFromWin32(sinkError_);
    if (code == CURLE_PARTIAL_FILE) return E_FAIL;  // fewer bytes than announced
    return HresultFromWin32(WinHttpErrorFromCurl(code));
  }

  bool Started() const { return started_; }

 private:
  void Configure(CURL* easy) {
    const HttpSessionSettings& settings = agent_.session_.settings;
    bool secure = (agent_.requestFlags_ & WINHTTP_FLAG_SECURE) != 0;
    curl_easy_setopt(easy, CURLOPT_URL, request_.Url().c_str());
    curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_USERAGENT, settings.userAgent.c_str());
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, kMaxRedirects);
    // Never from https down to plain http.
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, secure ? "https" : "http,https");
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    // A CA file of its own replaces the system's store, not adds to it; the
    // handle keeps options between requests, so the store is set each time.
    const curl_version_info_data* built = curl_version_info(CURLVERSION_NOW);
    bool own = !settings.caFile.empty();
    curl_easy_setopt(easy, CURLOPT_CAINFO, own ? settings.caFile.c_str() : built->cainfo);
    curl_easy_setopt(easy, CURLOPT_CAPATH, own ? nullptr : built->capath);
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS,
                     static_cast<long>(settings.connectTimeout.count()));
    curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, &TransferRun::OnTick);
    curl_easy_setopt(easy, CURLOPT_XFERINFODATA, this);
    curl_easy_setopt(easy, CURLOPT_BUFFERSIZE, kReceiveBufferBytes);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &TransferRun::OnBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, this);
  }

  // The status decides before any byte of the body is kept.
  bool Start(CURL* easy) {
    started_ = true;
    long status = 0;
    if (curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status) != CURLE_OK) status = 0;
    bool accepted = agent_.OnStatus(request_, static_cast<uint32_t>(status));
    if (!accepted || status >= 400) {
      refused_ = true;
      sink_.Refused();
      return false;
    }
    curl_off_t length = -1;
    if (curl_easy_getinfo(easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) != CURLE_OK)
      length = -1;
    sinkError_ = sink_.Begin(length);
    return sinkError_ == ERROR_SUCCESS;
  }

  static size_t OnBody(char* data, size_t one, size_t size, void* self) {
    auto* run = static_cast<TransferRun*>(self);
    size *= one;
    if (!run->started_ &&
        !run->Start(static_cast<CURL*>(run->request_.Connection().Transfer())))
      return 0;
    if (run->refused_ || run->sinkError_ != ERROR_SUCCESS) return 0;
    run->sinkError_ = run->sink_.Write(data, size);
    return run->sinkError_ == ERROR_SUCCESS ? size : 0;
  }

  // Called about once a second and whenever data moves: ends a request that
  // has received nothing for the receive time-out once it is connected.
  static int OnTick(void* self, curl_off_t received, curl_off_t, curl_off_t, curl_off_t) {
    auto* run = static_cast<TransferRun*>(self);
    auto now = std::chrono::steady_clock::now();
    curl_off_t connectedAfter = 0;
    CURL* easy = static_cast<CURL*>(run->request_.Connection().Transfer());
    curl_easy_getinfo(easy, CURLINFO_PRETRANSFER_TIME_T, &connectedAfter);
    if (connectedAfter == 0 || received != run->lastReceived_) {
      run->lastReceived_ = received;
      run->lastProgress_ = now;
      return 0;
    }
    if (now - run->lastProgress_ < run->agent_.session_.settings.receiveTimeout) return 0;
    run->stalled_ = true;
    return 1;
  }

  CWinHttpAgent& agent_;
  CWinHttpRequest& request_;
  CWinHttpAgent::ResponseSink& sink_;
  bool started_ = false;
  bool refused_ = false;
  bool stalled_ = false;
  curl_off_t lastReceived_ = 0;
  std::chrono::steady_clock::time_point lastProgress_ = std::chrono::steady_clock::now();
  LSTATUS sinkError_ = ERROR_SUCCESS;
};

CWinHttpAgent::CWinHttpAgent() = default;

CWinHttpAgent::~CWinHttpAgent() { CloseConnection(); }

void CWinHttpAgent::CloseConnection() { connection_.reset(); }

std::wstring CWinHttpAgent::ResolveUrl(const std::wstring& url) {
  if (!IsAbsoluteHttpUrl(url)) return basePath_ + url;
  UrlParts parts;
  if (!SplitUrl(url, &parts)) {
    // The request that follows goes out without a connection and fails.
    CloseConnection();
    basePath_.clear();
    host_.clear();
    port_ = 0;
    return {};
  }
  bool keep = connection_ && host_ == parts.host && port_ == parts.port;
  if (!keep) {
    CloseConnection();
    basePath_.clear();
    auto connection = std::make_unique<CWinHttpConnect>(session_, parts.host, parts.port);
    if (!connection->IsOpen()) {
      host_.clear();
      port_ = 0;
      return parts.path;
    }
    connection_ = std::move(connection);
    host_ = parts.host;
    port_ = parts.port;
    OnConnect(*connection_);
  }
  basePath_ = parts.path;
  requestFlags_ = parts.secure ? WINHTTP_FLAG_SECURE : 0;
  return parts.path;
}

HRESULT CWinHttpAgent::Get(const std::wstring& url, ResponseSink& sink) {
  std::wstring path = ResolveUrl(url);
  // No connection: the request cannot be opened, and sending it fails.
  if (!connection_ || !session_.IsOpen()) return HresultFromWin32(ERROR_INVALID_HANDLE);
  std::string scheme = (requestFlags_ & WINHTTP_FLAG_SECURE) ? "https://" : "http://";
  std::string target = scheme + Text::ToUtf8(host_) + ":" + std::to_string(port_) +
                       EscapePath(Text::ToUtf8(path));
  CWinHttpRequest request(*connection_, std::move(target));
  OnBeforeSend(request);
  TransferRun run(*this, request, sink);
  return run.Run();
}

class CWinHttpAgent::MemorySink : public ResponseSink {
 public:
  MemorySink(std::string* body, size_t maxBytes) : body_(body), maxBytes_(maxBytes) {}
  LSTATUS Begin(int64_t contentLength) override {
    if (contentLength > 0 && static_cast<uint64_t>(contentLength) > maxBytes_)
      return ERROR_FILE_TOO_LARGE;
    if (contentLength > 0) body_->reserve(static_cast<size_t>(contentLength));
    return ERROR_SUCCESS;
  }
  LSTATUS Write(const char* data, size_t size) override {
    if (size > maxBytes_ - body_->size()) return ERROR_FILE_TOO_LARGE;
    body_->append(data, size);
    return ERROR_SUCCESS;
  }

 private:
  std::string* body_;
  size_t maxBytes_;
};

HRESULT CWinHttpAgent::GetToMemory(const std::wstring& url, std::string* body,
                                   size_t maxBytes) {
  body->clear();
  MemorySink sink(body, maxBytes);
  HRESULT result = Get(url, sink);
  // A body that did not arrive whole is no body.
  if (Failed(result)) body->clear();
  return result;
}

class CWinHttpAgent::FileSink : public ResponseSink {
 public:
  FileSink(const DownloadContext* context, std::string path)
      : context_(context), path_(std::move(path)) {}

  LSTATUS Begin(int64_t contentLength) override {
    responded_ = true;
    total_ = contentLength > 0 ? contentLength : 0;
    return file_.Open(path_, Files::OpenMode::CreateAlways, Files::FILE_ATTRIBUTE_NORMAL);
  }
  LSTATUS Write(const char* data, size_t size) override {
    LSTATUS status = file_.Write(data, size);
    if (status != ERROR_SUCCESS) return status;
    received_ += static_cast<int64_t>(size);
    Report(received_, PercentOf(received_, total_), true);
    return ERROR_SUCCESS;
  }
  void Refused() override { responded_ = true; }
  LSTATUS Close() { return file_.Close(); }
  // Whether a response arrived; a request that got none makes no report.
  bool Responded() const { return responded_; }

  int64_t Received() const { return received_; }
  int64_t Total() const { return total_; }
  bool Complete() const { return total_ == 0 || received_ == total_; }

  // Sends a report when a handler is set.
  void Report(int64_t received, int32_t percent, bool ok) const {
    ProgressCallbackFn callback = ProgressCallback.load();
    if (!callback) return;
    DownloadProgress report;
    if (context_) {
      report.url = context_->url.c_str();
      report.filePath = context_->filePath.c_str();
      report.context = context_->value;
    }
    report.received = ReportCount(received);
    report.total = ReportCount(total_);
    report.percent = percent;
    report.ok = ok ? 1 : 0;
    callback(&report);
  }

 private:
  const DownloadContext* context_;
  std::string path_;
  Files::FileStream file_;
  int64_t received_ = 0;
  int64_t total_ = 0;
  bool responded_ = false;
};

HRESULT CWinHttpAgent::GetToFile(const std::wstring& url, const DownloadContext* context,
                                 const std::wstring& filePath) {
  FileSink sink(context, Text::ToUtf8(filePath));
  HRESULT result = Get(url, sink);
  LSTATUS closed = sink.Close();
  if (Succeeded(result) && closed != ERROR_SUCCESS) result = HresultFromWin32(closed);
  if (Succeeded(result) && !sink.Complete()) result = E_FAIL;
  if (Succeeded(result)) {
    // With an unknown length the finished download is the whole of it.
    sink.Report(sink.Received(), 100, true);
    return S_OK;
  }
  // A refused status reaches no Begin, so its report carries total 0.
  if (sink.Responded()) sink.Report(0, 0, false);
  return result;
}

AssistantHttp& AssistantHttp::Instance() {
  static AssistantHttp agent;
  return agent;
}

}  // namespace Vantrel::Network
