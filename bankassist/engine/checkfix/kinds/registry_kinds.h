// The kinds over the registry: "registry" values and "clsid" browser
// controls.
//
// Threads: the job thread (as every kind); no state between calls.
#pragma once
#include "bankassist/engine/checkfix/icheckfix.h"

namespace Vantrel::Assistant {

// A value under a key: exists, or equals a DWORD under a mask, a string or
// binary data. Refuses to work while registry tools are disabled by policy;
// the repair lifts that policy.
class CheckFixRegistry : public ICheckFix {
 public:
  int32_t BeginCheck() override;
  int32_t Check(const ConfigEntry& entry) override;
  int32_t BeginFix() override;
  int32_t Fix(const ConfigEntry& entry) override;
};

// A browser control: registered with an existing file, and not disabled by
// the user (-3); the repair re-enables it.
class CheckFixCOM : public ICheckFix {
 public:
  int32_t Check(const ConfigEntry& entry) override;
  int32_t Fix(const ConfigEntry& entry) override;
};

}  // namespace Vantrel::Assistant
