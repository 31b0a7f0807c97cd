// The page commands for the machine's versions and the tray companion's
// start at log-on.
//
// Threads: the UI thread or the job thread.
#pragma once
#include "bankassist/pagehost/variant.h"

namespace Vantrel {

// 5 get_version: "sysversion" gives the system's name, "ieversion" the page
// engine's version; any other argument leaves the result empty.
void GetVersionCommand(UI::Variant& result, const UI::Variant& what);
// 11 do_AutoStart: 1 writes the tray companion's log-on start, another
// number removes it; the result tells which was asked, not how it went.
void DoAutoStartCommand(UI::Variant& result, const UI::Variant& onOff);

}  // namespace Vantrel
