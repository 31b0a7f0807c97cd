/*
 * Implements the "dns", "trust" and "url" kinds, each of which turns the entry's text from UTF-8
 * into a wide string before asking the system. Only "trust" can repair. It adds the site to the
 * trusted zone after its own check fails. "dns" and "url" answer CannotHandle.
 */
#include "bankassist/engine/checkfix/kinds/network_kinds.h"

#include <algorithm>

#include "bankassist/system/host_addresses.h"
#include "bankassist/system/zones.h"
#include "platform/connection.h"
#include "platform/text.h"

namespace Vantrel::Assistant {

using namespace CheckFixCode;

namespace {
// The zone number that GetUrlZone must report for a site to count as trusted.
constexpr int kTrustedSitesZone = 2;
}  // namespace

// Example: "a||b" gives "a", "", "b", while "a|" gives only "a", and an empty attribute gives no
// pieces.
std::vector<std::string> SplitAllowedAddresses(std::string_view ip) {
  std::vector<std::string> pieces;
  size_t start = 0;
  while (start < ip.size()) {
    size_t bar = ip.find('|', start);
    if (bar == std::string_view::npos) bar = ip.size();
    pieces.emplace_back(ip.substr(start, bar - start));
    start = bar + 1;
  }
  return pieces;
}

int32_t CheckFixDns::Check(const ConfigEntry& entry) {
  // With no "ip" attribute the allowed list is empty, so any resolved address fails the check.
  std::vector<std::string> allowed = SplitAllowedAddresses(GetAttribute(entry, "ip"));
  std::vector<std::string> resolved = System::ResolveHostAddresses(Text::FromUtf8(entry.text));
  // A name that resolves to nothing fails here; without this test, all_of over an empty list would
  // report success.
  if (resolved.empty()) return Failed;
  bool allKnown = std::all_of(resolved.begin(), resolved.end(), [&](const std::string& address) {
    return std::find(allowed.begin(), allowed.end(), address) != allowed.end();
  });
  return allKnown ? Satisfied : Failed;
}

int32_t CheckFixDns::Fix(const ConfigEntry&) { return CannotHandle; }

int32_t CheckFixTrust::Check(const ConfigEntry& entry) {
  return System::GetUrlZone(Text::FromUtf8(entry.text)) == kTrustedSitesZone ? Satisfied : Failed;
}

int32_t CheckFixTrust::Fix(const ConfigEntry& entry) {
  // An already trusted site is not added a second time.
  if (Check(entry) == Satisfied) return Satisfied;
  return System::AddTrustedSite(Text::FromUtf8(entry.text)) ? Satisfied : Failed;
}

int32_t CheckFixUrl::Check(const ConfigEntry& entry) {
  return Net::CheckConnection(Text::FromUtf8(entry.text)) ? Satisfied : Failed;
}

int32_t CheckFixUrl::Fix(const ConfigEntry&) { return CannotHandle; }

}  // namespace Vantrel::Assistant
