// The kinds for the browser's own settings and stores: "cfca" (the CA chain
// in the system certificate stores), "iehomepage" (no home page locked by
// policy) and "compatibility" (the bank's domains in compatibility view).
//
// Threads: the job thread. The compatibility kind keeps its all-sites flag
// from BeginCheck to the following Check and Fix calls.
#pragma once
#include "bankassist/engine/checkfix/icheckfix.h"

namespace Vantrel::Assistant {

// Looks at the whole chain in BeginCheck and adds what is missing in
// BeginFix; entries are not its business (-1).
class CheckFixCFCA : public ICheckFix {
 public:
  int32_t BeginCheck() override;
  int32_t Check(const ConfigEntry& entry) override;
  int32_t BeginFix() override;
  int32_t Fix(const ConfigEntry& entry) override;
};

class CheckFixIEHomepage : public ICheckFix {
 public:
  int32_t BeginCheck() override;
  int32_t Check(const ConfigEntry& entry) override;
  int32_t BeginFix() override;
  int32_t Fix(const ConfigEntry& entry) override;
};

class CheckFixCompatibilityView : public ICheckFix {
 public:
  int32_t BeginCheck() override;
  int32_t Check(const ConfigEntry& entry) override;
  int32_t Fix(const ConfigEntry& entry) override;

 private:
  bool allSites_ = false;   // the browser shows every site in compatibility view
};

}  // namespace Vantrel::Assistant
