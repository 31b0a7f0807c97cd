// The page commands about the customer's USB key: whether one of the bank's
// keys is plugged in, and the key's state read through the token library.
//
// Threads: is_key_connect on the UI thread or the job thread; getKeyInfo and
// key_connect on the job thread (the token library is used one call at a
// time).
#pragma once
#include <functional>
#include <string_view>

#include "bankassist/engine/config/config_model.h"
#include "bankassist/pagehost/dvdialog.h"

namespace Vantrel {

// Starts the program of an item's "process" list (see StartItemProcess).
using ItemProcessStarter = std::function<bool(std::string_view processList)>;

// 9 is_key_connect: arg1 the list of device numbers ("0x96a10101|..."),
// arg2 an item index. True when a listed device is plugged in; then the
// item's "process" program is started when it names one. `model` may be
// null (no configuration yet).
void IsKeyConnectCommand(UI::Variant& result, const UI::Variant& deviceList,
                         const UI::Variant& itemIndex, Assistant::ConfigModel* model,
                         const ItemProcessStarter& startItemProcess);
// 17 getKeyInfo: reads the key; when its serial number is readable the page
// gets setKeyInfo(type, connected, not locked, certificate valid,
// certificate registered, serial) and the result is true, else false.
void GetKeyInfoCommand(UI::Variant& result, UI::IDVDialog* host);
// 18 key_connect: reads the key; true when its serial number is readable.
void KeyConnectCommand(UI::Variant& result);

}  // namespace Vantrel
