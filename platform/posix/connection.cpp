// POSIX backend of platform/connection.h: a connect-only transfer of libcurl.
#include "platform/connection.h"

#include <curl/curl.h>

#include <mutex>
#include <string>

#include "platform/text.h"

namespace Vantrel::Net {

// Only the connection is made, never a request: succeeds when the host accepts a connection (and,
// for https, completes the TLS handshake) within timeoutMs. call_once makes libcurl's global setup
// run once per process, even from several threads.
bool CheckConnection(std::wstring_view url, int timeoutMs) {
  static std::once_flag initialised;
  std::call_once(initialised, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
  std::string narrow = Text::ToUtf8(url);
  if (narrow.empty()) return false;
  CURL* curl = curl_easy_init();
  if (!curl) return false;
  curl_easy_setopt(curl, CURLOPT_URL, narrow.c_str());
  curl_easy_setopt(curl, CURLOPT_CONNECT_ONLY, 1L);
  // "*" turns off proxies for every host, so the check tests a direct route; NOSIGNAL keeps
  // libcurl from using signals for its timeouts.
  curl_easy_setopt(curl, CURLOPT_NOPROXY, "*");
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, long(timeoutMs));
  curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, long(timeoutMs));
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  bool ok = curl_easy_perform(curl) == CURLE_OK;
  curl_easy_cleanup(curl);
  return ok;
}

}  // namespace Vantrel::Net
