// The checks the program knows itself, for names no configuration group
// carries.
#include <vector>

#include "bankassist/commands/detail_lists.h"
#include "bankassist/commands/run_checkfix.h"
#include "bankassist/commands/zone_levels.h"
#include "platform/zones.h"

namespace Vantrel {
namespace {

using Product = MachineFacts::Product;

// Whether a zone ends at its recommended level; nothing when the zone's
// attributes cannot be read (then it is neither reported nor counted).
std::optional<bool> CheckZoneLevel(UI::IDVDialog* host, uint32_t zone, int32_t listIndex,
                                   bool checkOnly) {
  auto templates = ReadZoneTemplates(zone);
  if (!templates) return std::nullopt;
  const uint32_t current = LevelIndexOfTemplate(templates->current);
  const uint32_t recommended = LevelIndexOfTemplate(templates->recommended);
  bool ok = true;
  if (current != recommended) {
    ok = !checkOnly && ApplyZoneTemplate(zone, *TemplateOfLevelIndex(recommended));
  }
  // The level as read before any repair is what the page shows.
  SendZoneLevel(host, listIndex, current, ok);
  return ok;
}

bool FirewallOn(const MachineFacts& facts) {
  bool enabled = false;
  if (facts.systemFirewallOn && Succeeded(facts.systemFirewallOn(&enabled)) && enabled) return true;
  std::vector<Product> products;
  if (!facts.firewallProducts || Failed(facts.firewallProducts(&products))) return false;
  for (const auto& product : products) {
    if (product.enabled) return true;
  }
  return false;
}

bool AntivirusOn(const MachineFacts& facts) {
  std::vector<Product> products;
  if (!facts.antivirusProducts || Failed(facts.antivirusProducts(&products))) return false;
  for (const auto& product : products) {
    if (product.enabled && product.upToDate) return true;
  }
  return false;
}

bool Ask(const std::function<bool()>& fact) { return fact && fact(); }

}  // namespace

bool CheckSecurityLevels(UI::IDVDialog* host, bool checkOnly) {
  const bool internet =
      CheckZoneLevel(host, Zones::URLZONE_INTERNET, 0, checkOnly).value_or(true);
  const bool trusted = CheckZoneLevel(host, Zones::URLZONE_TRUSTED, 1, checkOnly).value_or(true);
  UI::Variant four = UI::Variant::Int(4, UI::VT_INT);
  if (host) host->CallScript(L"do_check", &four, 1, nullptr);
  return internet && trusted;
}

bool RunBuiltInCheck(const WorkServices& services, UI::IDVDialog* host, std::string_view name,
                     bool checkOnly) {
  const MachineFacts& facts = services.facts;
  if (name == "level") return CheckSecurityLevels(host, checkOnly);
  if (name == "sslcache" || name == "iecache") {
    // Nothing to check: emptying is the repair, and it always counts.
    if (checkOnly) return false;
    const auto& clear = name == "sslcache" ? facts.clearSslCache : facts.clearBrowserCache;
    if (clear) clear();
    return true;
  }
  if (name == "firewall") return FirewallOn(facts);
  if (name == "antivirus") return AntivirusOn(facts);
  if (name == "winupdate") return Ask(facts.autoUpdateOn);
  if (name == "connection") return Ask(facts.networkConnected);
  return false;
}

}  // namespace Vantrel
