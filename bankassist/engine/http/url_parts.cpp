/*
 * Validates and splits absolute http and https URLs with libcurl's URL parser, converting between
 * wide strings and UTF-8. SplitUrl rejects any URL without an http or https scheme before it
 * parses anything. It then reads each part back and fills in defaults: the scheme's port and a
 * path of "/". It writes to the caller's UrlParts only after every part passes the port and room
 * checks, so a false result leaves that struct untouched.
 */
#include "bankassist/engine/http/url_parts.h"

#include <curl/curl.h>

#include <cwchar>
#include <cwctype>
#include <memory>
#include <utility>

#include "platform/text.h"

namespace Vantrel::Network {
namespace {

bool StartsWithNoCase(std::wstring_view text, std::wstring_view prefix) {
  if (text.size() < prefix.size()) return false;
  // Only the text is lowered, so every prefix passed in must already be lowercase.
  for (size_t i = 0; i < prefix.size(); ++i)
    if (static_cast<wchar_t>(std::towlower(text[i])) != prefix[i]) return false;
  return true;
}

struct UrlDeleter {
  void operator()(CURLU* url) const { curl_url_cleanup(url); }
};

// One part of a parsed URL; empty when the URL has none.
std::wstring GetPart(CURLU* url, CURLUPart part, unsigned flags = 0) {
  char* text = nullptr;
  if (curl_url_get(url, part, &text, flags) != CURLUE_OK || !text) return {};
  std::wstring result = Text::FromUtf8(text);
  curl_free(text);
  return result;
}

// Strict less-than keeps one character for the terminating zero: with a room of 10, a scheme may
// have at most 9 characters.
bool Fits(const std::wstring& part, size_t room) { return part.size() < room; }

}  // namespace

bool IsAbsoluteHttpUrl(std::wstring_view url) {
  return StartsWithNoCase(url, L"http://") || StartsWithNoCase(url, L"https://");
}

bool SplitUrl(std::wstring_view url, UrlParts* parts) {
  if (!IsAbsoluteHttpUrl(url)) return false;
  std::unique_ptr<CURLU, UrlDeleter> handle(curl_url());
  if (!handle) return false;
  std::string utf8 = Text::ToUtf8(url);
  if (curl_url_set(handle.get(), CURLUPART_URL, utf8.c_str(), CURLU_ALLOW_SPACE) != CURLUE_OK)
    return false;

  UrlParts result;
  // The parser lower-cases the scheme; keep it as written.
  result.scheme = std::wstring(url.substr(0, url.find(L':')));
  result.secure = StartsWithNoCase(url, L"https://");
  result.host = GetPart(handle.get(), CURLUPART_HOST);
  // CURLU_DEFAULT_PORT makes the parser give 80 or 443 when the URL names no port.
  std::wstring port = GetPart(handle.get(), CURLUPART_PORT, CURLU_DEFAULT_PORT);
  result.path = GetPart(handle.get(), CURLUPART_PATH);
  if (result.path.empty()) result.path = L"/";
  std::wstring query = GetPart(handle.get(), CURLUPART_QUERY);
  std::wstring fragment = GetPart(handle.get(), CURLUPART_FRAGMENT);
  if (!query.empty()) result.extra += L"?" + query;
  if (!fragment.empty()) result.extra += L"#" + fragment;

  // A URL the parser accepted is still refused when it has no host.
  if (result.host.empty() || port.empty()) return false;
  unsigned long number = std::wcstoul(port.c_str(), nullptr, 10);
  if (number == 0 || number > 65535) return false;
  result.port = static_cast<uint16_t>(number);
  if (!Fits(result.scheme, kSchemeRoom) || !Fits(result.host, kHostRoom) ||
      !Fits(result.path, kPathRoom) || !Fits(result.extra, kExtraRoom))
    return false;
  *parts = std::move(result);
  return true;
}

}  // namespace Vantrel::Network
