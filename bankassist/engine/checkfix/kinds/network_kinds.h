// The kinds that guard the way to the bank's sites: "dns" (names resolve only
// to known addresses), "trust" (sites in the Trusted Sites zone) and "url"
// (addresses reachable).
//
// Threads: the job thread; no state between calls.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "bankassist/engine/checkfix/icheckfix.h"

namespace Vantrel::Assistant {

// The allowed addresses of an "ip" attribute: pieces between "|" (an empty
// piece between two separators counts, a trailing empty piece does not).
std::vector<std::string> SplitAllowedAddresses(std::string_view ip);

class CheckFixDns : public ICheckFix {
 public:
  int32_t Check(const ConfigEntry& entry) override;
  int32_t Fix(const ConfigEntry& entry) override;
};

class CheckFixTrust : public ICheckFix {
 public:
  int32_t Check(const ConfigEntry& entry) override;
  int32_t Fix(const ConfigEntry& entry) override;
};

class CheckFixUrl : public ICheckFix {
 public:
  int32_t Check(const ConfigEntry& entry) override;
  int32_t Fix(const ConfigEntry& entry) override;
};

}  // namespace Vantrel::Assistant
