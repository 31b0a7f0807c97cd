/*
 * Builds the fixed map from page command name to numeric id and looks ids up by name; the map's
 * transparent comparator, std::less<>, lets FindCommandId search with a string_view without
 * building a std::wstring.
 */
#include "bankassist/app/command_table.h"

namespace Vantrel {

CommandTable BuildCommandTable() {
  return {
      {L"get_config", 1},      {L"check_update", 2},  {L"save_settings", 3},
      {L"load_settings", 4},   {L"get_version", 5},   {L"messagebox", 6},
      {L"open_ie", 7},         {L"get_data", 8},      {L"is_key_connect", 9},
      {L"do_check", 10},       {L"do_AutoStart", 11}, {L"do_fix", 12},
      {L"do_install", 13},     {L"do_uninstall", 14}, {L"get_pageNumber", 16},
      {L"getKeyInfo", 17},     {L"key_connect", 18},  {L"changepin", 19},
      {L"system", 20},
  };
}

std::optional<int32_t> FindCommandId(const CommandTable& table, std::wstring_view name) {
  // A name that is unknown, or that differs only in case, returns nullopt rather than any id.
  auto found = table.find(name);
  if (found == table.end()) return std::nullopt;
  return found->second;
}

}  // namespace Vantrel
