// The Trusted Sites zone as the checks use it.
//
// Threads: any; no state.
#pragma once
#include <string_view>

namespace Vantrel::System {

// The zone a URL maps to, or -1 when it cannot be told.
int GetUrlZone(std::wstring_view url);

// Maps the site pattern into the Trusted Sites zone, moving it from the zone
// it is mapped to and, when the zone accepts only secure sites, lifting that
// requirement for this one mapping. True when the pattern ends up mapped.
bool AddTrustedSite(std::wstring_view url);

}  // namespace Vantrel::System
