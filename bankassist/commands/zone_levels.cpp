/*
 * Reads and sets a zone's browser security template in the registry. kTemplates maps level indexes
 * 0 to 5 to template values and to the names of their policy keys. Reads try the current user's
 * zone key first, then the local machine's, and fall back to built-in defaults for the Internet
 * and Trusted zones. Applying a template writes CurrentLevel under the user's zone key, then
 * copies every value of that template's TemplatePolicies key from the machine hive.
 */
#include "bankassist/commands/zone_levels.h"

#include <array>
#include <string>
#include <vector>

#include "platform/registry.h"
#include "platform/zones.h"

namespace Vantrel {
namespace {

constexpr wchar_t kSettingsKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings\\";

struct TemplateRow {
  uint32_t value;
  const wchar_t* policyName;  // the template's key under TemplatePolicies
};
// The row index is the level index; custom has no policy key, so it can never be applied.
constexpr std::array<TemplateRow, 6> kTemplates = {{
    {URLTEMPLATE_CUSTOM, nullptr},
    {URLTEMPLATE_LOW, L"Low"},
    {URLTEMPLATE_MEDLOW, L"MedLow"},
    {URLTEMPLATE_MEDIUM, L"Medium"},
    {URLTEMPLATE_MEDHIGH, L"MedHigh"},
    {URLTEMPLATE_HIGH, L"High"},
}};

// For example, zone 3 gives "...\\Internet Settings\\Zones\\3", which is opened under either hive.
std::wstring ZoneKey(uint32_t zone) { return std::wstring(kSettingsKey) + L"Zones\\" + std::to_wstring(zone); }

// The browser's own levels when nothing has been stored.
std::optional<ZoneTemplates> DefaultTemplates(uint32_t zone) {
  if (zone == Zones::URLZONE_INTERNET) return ZoneTemplates{URLTEMPLATE_MEDHIGH, URLTEMPLATE_MEDHIGH};
  if (zone == Zones::URLZONE_TRUSTED) return ZoneTemplates{URLTEMPLATE_MEDIUM, URLTEMPLATE_MEDIUM};
  return std::nullopt;
}

std::optional<uint32_t> ReadDword(Reg::HKEY root, const std::wstring& path, const wchar_t* name) {
  Reg::Key key;
  if (Reg::OpenKey(root, path, Reg::KEY_READ, key.put()) != ERROR_SUCCESS) return std::nullopt;
  uint32_t type = 0, value = 0, size = sizeof(value);
  // Any value that is not a 4-byte REG_DWORD counts as absent, so the caller moves on to the next
  // hive or the default.
  if (Reg::QueryValue(key.get(), name, &type, reinterpret_cast<uint8_t*>(&value), &size) != ERROR_SUCCESS ||
      type != Reg::REG_DWORD || size != sizeof(value))
    return std::nullopt;
  return value;
}

std::optional<uint32_t> ReadZoneValue(uint32_t zone, const wchar_t* name) {
  for (Reg::HKEY root : {Reg::CurrentUser(), Reg::LocalMachine()}) {
    if (auto value = ReadDword(root, ZoneKey(zone), name)) return value;
  }
  return std::nullopt;
}

bool CopyTemplatePolicies(const wchar_t* policyName, Reg::HKEY zoneKey) {
  Reg::Key policies;
  if (Reg::OpenKey(Reg::LocalMachine(), std::wstring(kSettingsKey) + L"TemplatePolicies\\" + policyName,
                   Reg::KEY_READ, policies.put()) != ERROR_SUCCESS)
    return true;  // no policies kept for the template: nothing to copy
  // Enumerates by rising index until ERROR_NO_MORE_ITEMS, writing each value with its registry
  // type and bytes unchanged. A failed read or write stops the copy midway and keeps the values
  // already written.
  for (uint32_t index = 0;; ++index) {
    std::wstring name;
    uint32_t type = 0;
    std::vector<uint8_t> data;
    LSTATUS status = Reg::EnumValue(policies.get(), index, &name, &type, &data);
    if (status == ERROR_NO_MORE_ITEMS) break;
    if (status != ERROR_SUCCESS) return false;
    if (Reg::SetValue(zoneKey, name, type, data.data(), static_cast<uint32_t>(data.size())) != ERROR_SUCCESS)
      return false;
  }
  return true;
}

}  // namespace

uint32_t LevelIndexOfTemplate(uint32_t templateValue) {
  for (uint32_t i = 0; i < kTemplates.size(); ++i) {
    if (kTemplates[i].value == templateValue) return i;
  }
  return 0;
}

std::optional<uint32_t> TemplateOfLevelIndex(uint32_t levelIndex) {
  if (levelIndex >= kTemplates.size()) return std::nullopt;
  return kTemplates[levelIndex].value;
}

std::optional<ZoneTemplates> ReadZoneTemplates(uint32_t zone) {
  auto templates = DefaultTemplates(zone);
  if (!templates) return std::nullopt;
  // Each value is taken on its own, so a user's CurrentLevel can pair with the machine's
  // RecommendedLevel. A zone without defaults returns before any registry read.
  if (auto current = ReadZoneValue(zone, L"CurrentLevel")) templates->current = *current;
  if (auto recommended = ReadZoneValue(zone, L"RecommendedLevel")) templates->recommended = *recommended;
  return templates;
}

bool ApplyZoneTemplate(uint32_t zone, uint32_t templateValue) {
  // An unknown value lands on row 0, so both it and URLTEMPLATE_CUSTOM are refused by the null
  // policy name; 0x11500, for example, lands on row 4, MedHigh.
  const TemplateRow& row = kTemplates[LevelIndexOfTemplate(templateValue)];
  if (!row.policyName || row.value != templateValue) return false;
  Reg::Key key;
  if (Reg::CreateKey(Reg::CurrentUser(), ZoneKey(zone), Reg::KEY_READ | Reg::KEY_WRITE, key.put()) !=
      ERROR_SUCCESS)
    return false;
  // CurrentLevel is written before the policies, so a failed copy leaves the new level set with
  // only some of its policies.
  if (Reg::SetDword(key.get(), L"CurrentLevel", templateValue) != ERROR_SUCCESS) return false;
  return CopyTemplatePolicies(row.policyName, key.get());
}

}  // namespace Vantrel
