// POSIX backend of platform/zones.h: zone mappings and attributes kept in the
// registry store at the keys the browser uses; the site matching is ours.
#include "platform/zones.h"

#include <arpa/inet.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/registry.h"
#include "platform/text.h"

namespace Vantrel::Zones {
namespace {

// Each site has a subkey under this key for its domain, with an optional subkey for the labels in
// front of it; value names are schemes (or "*") and each value holds a zone number as a DWORD.
constexpr wchar_t kDomainsKey[] =
    L"Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings\\ZoneMap\\Domains";
// The trailing separator lets a zone number be appended to form its key, e.g. zone 3 gives
// "...Zones\3".
constexpr wchar_t kZonesKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings\\Zones\\";
constexpr wchar_t kAnyScheme[] = L"*";

// A site as the zone map files it: a registrable domain, the labels in front
// of it (possibly starting with "*."), and a scheme or "*".
struct Site {
  // Lowercase; "*" when the text names no scheme.
  std::wstring scheme;
  std::wstring domain;
  std::wstring sub;
};

// Only a dotted-quad IPv4 address passes; ParseSite keeps such a host whole as the domain instead
// of splitting it into labels.
bool IsIpv4(const std::wstring& host) {
  in_addr address;
  return inet_pton(AF_INET, Text::ToUtf8(host).c_str(), &address) == 1;
}

// Splits on every dot and keeps empty labels: "a..b" gives "a", "", "b", which ParseSite then
// rejects.
std::vector<std::wstring> SplitLabels(const std::wstring& host) {
  std::vector<std::wstring> labels;
  size_t start = 0;
  for (;;) {
    size_t dot = host.find(L'.', start);
    labels.push_back(host.substr(start, dot - start));
    if (dot == std::wstring::npos) return labels;
    start = dot + 1;
  }
}

// Registrable part: the last two labels, or three under the generic second
// levels of country domains ("bank.com.cn").
size_t DomainLabelCount(const std::vector<std::wstring>& labels) {
  static const wchar_t* kGenericSecondLevels[] = {L"com", L"net", L"org", L"gov", L"edu", L"ac", L"co"};
  size_t n = labels.size();
  if (n >= 3 && labels[n - 1].size() == 2) {
    for (const wchar_t* generic : kGenericSecondLevels) {
      if (labels[n - 2] == generic) return 3;
    }
  }
  return n < 2 ? n : 2;
}

std::optional<Site> ParseSite(std::wstring_view text) {
  // Case is folded first, so schemes, keys and comparisons are all lowercase.
  std::wstring lower = Text::FoldCase(text);
  Site site{kAnyScheme, {}, {}};
  size_t hostStart = 0;
  if (size_t sep = lower.find(L"://"); sep != std::wstring::npos) {
    site.scheme = lower.substr(0, sep);
    hostStart = sep + 3;
    // Text such as "://host" is rejected, since its scheme is empty.
    if (site.scheme.empty()) return std::nullopt;
  }
  // The host ends at a path, port, query or fragment, so ports never take part in matching.
  size_t hostEnd = lower.find_first_of(L"/:?#", hostStart);
  std::wstring host = lower.substr(hostStart, hostEnd == std::wstring::npos ? std::wstring::npos : hostEnd - hostStart);
  if (host.empty() || host == L"*") return std::nullopt;
  if (IsIpv4(host)) {
    site.domain = host;
    return site;
  }
  bool wildcard = host.starts_with(L"*.");
  if (wildcard) host.erase(0, 2);
  std::vector<std::wstring> labels = SplitLabels(host);
  for (const std::wstring& label : labels) {
    // A "*" is allowed only as the leading "*." and a backslash not at all, since it would add a
    // level to the key path.
    if (label.empty() || label.find_first_of(L"*\\") != std::wstring::npos) return std::nullopt;
  }
  size_t keep = DomainLabelCount(labels);
  for (size_t i = 0; i < labels.size(); ++i) {
    std::wstring& part = i + keep < labels.size() ? site.sub : site.domain;
    if (!part.empty()) part += L'.';
    part += labels[i];
  }
  if (wildcard && !site.sub.empty()) site.sub = L"*." + site.sub;
  return site;
}

std::wstring KeyPath(const std::wstring& domain, const std::wstring& sub) {
  std::wstring path = std::wstring(kDomainsKey) + L"\\" + domain;
  if (!sub.empty()) path += L"\\" + sub;
  return path;
}

// The keys that can hold a site's mapping, most specific first.
std::vector<std::wstring> CandidateKeys(const Site& site) {
  // For a site with domain "example.com" and sub "a.b", the keys are "…\example.com\a.b",
  // "…\*.a.b", "…\*.b", then "…\example.com" itself.
  std::vector<std::wstring> keys;
  std::wstring sub = site.sub;
  if (!sub.empty()) keys.push_back(KeyPath(site.domain, sub));
  if (sub.starts_with(L"*.")) sub.erase(0, 2);
  while (!sub.empty()) {
    keys.push_back(KeyPath(site.domain, L"*." + sub));
    size_t dot = sub.find(L'.');
    sub = dot == std::wstring::npos ? std::wstring() : sub.substr(dot + 1);
  }
  keys.push_back(KeyPath(site.domain, L""));
  return keys;
}

std::optional<uint32_t> ReadMapping(const std::wstring& keyPath, const std::wstring& valueName) {
  Reg::Key key;
  // A missing key, a missing value or a value of another type all give nullopt, so the lookup
  // moves on to the next candidate.
  if (Reg::OpenKey(Reg::CurrentUser(), keyPath, Reg::KEY_READ, key.put()) != ERROR_SUCCESS) return std::nullopt;
  uint32_t type = 0, zone = 0, size = sizeof zone;
  if (Reg::QueryValue(key.get(), valueName, &type, reinterpret_cast<uint8_t*>(&zone), &size) != ERROR_SUCCESS ||
      type != Reg::REG_DWORD) {
    return std::nullopt;
  }
  return zone;
}

// The browser's own defaults for zones whose flags were never written.
uint32_t DefaultZoneFlags(uint32_t zone) {
  static const uint32_t kDefaults[] = {0x21, 0xDB, 0x47, 0x01, 0x03};
  // Zones 0 to 4 take their entry from the table; any other zone defaults to no flags.
  return zone < 5 ? kDefaults[zone] : 0;
}

}  // namespace

HRESULT MapUrlToZone(std::wstring_view url, uint32_t* zone) {
  if (!zone) return E_POINTER;
  std::wstring lower = Text::FoldCase(url);
  // File addresses are mapped to the local-machine zone without consulting the stored mappings.
  if (lower.starts_with(L"file:")) {
    *zone = URLZONE_LOCAL_MACHINE;
    return S_OK;
  }
  std::optional<Site> site = ParseSite(url);
  if (!site) return E_INVALIDARG;
  // The most specific key wins, and within a key the exact scheme is tried before "*"; a site with
  // no mapping anywhere falls to the Internet zone.
  for (const std::wstring& key : CandidateKeys(*site)) {
    for (const std::wstring& valueName : {site->scheme, std::wstring(kAnyScheme)}) {
      if (auto mapped = ReadMapping(key, valueName)) {
        *zone = *mapped;
        return S_OK;
      }
    }
  }
  *zone = URLZONE_INTERNET;
  return S_OK;
}

HRESULT SetZoneMapping(uint32_t zone, std::wstring_view pattern, uint32_t flags) {
  std::optional<Site> site = ParseSite(pattern);
  if (!site || (flags != SZM_CREATE && flags != SZM_DELETE)) return E_INVALIDARG;
  // Only the exact key for the pattern is touched, under a value named by its scheme, which is "*"
  // when the pattern names none.
  std::wstring keyPath = KeyPath(site->domain, site->sub);
  std::optional<uint32_t> existing = ReadMapping(keyPath, site->scheme);
  if (flags == SZM_DELETE) {
    // Deletion requires a stored mapping to this same zone; a missing mapping or one to another
    // zone is reported as not found.
    if (existing != zone) return HresultFromWin32(ERROR_FILE_NOT_FOUND);
    Reg::Key key;
    LSTATUS status = Reg::OpenKey(Reg::CurrentUser(), keyPath, Reg::KEY_READ | Reg::KEY_WRITE, key.put());
    if (status == ERROR_SUCCESS) status = Reg::DeleteValue(key.get(), site->scheme);
    return HresultFromWin32(status);
  }
  // Creation refuses any existing mapping at this key and scheme, even one to the same zone.
  if (existing) return E_ALREADY_MAPPED;
  uint32_t zoneFlags = 0;
  if (HRESULT hr = GetZoneFlags(zone, &zoneFlags); Failed(hr)) return hr;
  // A zone that requires verification accepts only "https" patterns; a "*" scheme is refused as
  // well.
  if ((zoneFlags & ZAFLAGS_REQUIRE_VERIFICATION) && site->scheme != L"https") return E_ACCESSDENIED;
  Reg::Key key;
  LSTATUS status = Reg::CreateKey(Reg::CurrentUser(), keyPath, Reg::KEY_READ | Reg::KEY_WRITE, key.put());
  if (status == ERROR_SUCCESS) status = Reg::SetDword(key.get(), site->scheme, zone);
  return HresultFromWin32(status);
}

HRESULT GetZoneFlags(uint32_t zone, uint32_t* flags) {
  if (!flags) return E_POINTER;
  *flags = DefaultZoneFlags(zone);
  Reg::Key key;
  if (Reg::OpenKey(Reg::CurrentUser(), kZonesKey + std::to_wstring(zone), Reg::KEY_READ, key.put()) !=
      ERROR_SUCCESS) {
    return S_OK;
  }
  uint32_t type = 0, value = 0, size = sizeof value;
  if (Reg::QueryValue(key.get(), L"Flags", &type, reinterpret_cast<uint8_t*>(&value), &size) == ERROR_SUCCESS &&
      type == Reg::REG_DWORD) {
    *flags = value;
  }
  return S_OK;
}

HRESULT SetZoneFlags(uint32_t zone, uint32_t flags) {
  Reg::Key key;
  // Creates the zone's key if missing; from then on GetZoneFlags returns these flags instead of
  // the default.
  LSTATUS status =
      Reg::CreateKey(Reg::CurrentUser(), kZonesKey + std::to_wstring(zone), Reg::KEY_READ | Reg::KEY_WRITE, key.put());
  if (status == ERROR_SUCCESS) status = Reg::SetDword(key.get(), L"Flags", flags);
  return HresultFromWin32(status);
}

}  // namespace Vantrel::Zones
