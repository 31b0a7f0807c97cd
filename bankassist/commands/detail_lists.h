// The page's tables of what the program found: installable items'
// attributes, the two browser security levels, and one line per entry of the
// "dns", "host", "trust" and "compatibility" groups. Each is a call of a
// named page function; a failing call is passed on and ends nothing.
//
// Threads: the thread of the command that calls them; the page calls are
// carried to the UI thread and have run when these return.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "bankassist/engine/checkfix/checkfix_factory.h"
#include "bankassist/engine/config/config_model.h"
#include "bankassist/pagehost/dvdialog.h"

namespace Vantrel {

// "setItemInfo"(index VT_UI4, key, value).
HRESULT SendItemInfo(UI::IDVDialog* host, uint32_t index, std::string_view key,
                     const std::wstring& value);

// "setlvl"(zoneIndex VT_INT, levelIndex VT_UI4, ok VT_UI4 0 or 1); zone 0 is
// the Internet zone, 1 the Trusted Sites zone.
HRESULT SendZoneLevel(UI::IDVDialog* host, int32_t zoneIndex, uint32_t levelIndex, bool ok);

// One call per entry for the group types that have a page table; nothing for
// the others. A "compatibility" group is checked again first (with `kinds`):
// when that check is satisfied every entry is sent as in order.
void SendGroupDetails(UI::IDVDialog* host, Assistant::ConfigGroup& group,
                      Assistant::CheckFixFactory& kinds);

}  // namespace Vantrel
