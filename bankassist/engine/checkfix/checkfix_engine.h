// The check-fix drivers and the engine operations the commands call: run a
// kind over a list of entries, check or repair a group, check or install an
// item, and decide whether the assistant needs an update. Every failure is a
// result code of CheckFixCode; nothing throws or shows a message.
//
// Threads: the job thread only, one operation at a time.
#pragma once
#include <cstdint>
#include <span>

#include "bankassist/engine/checkfix/checkfix_factory.h"
#include "bankassist/engine/checkfix/icheckfix.h"
#include "bankassist/engine/config/config_model.h"

namespace Vantrel::Assistant {

// Checks every entry with `kind`, storing each entry's code as its status.
// Stopping on errors, the first code other than 1 or 2 is returned at once;
// otherwise the last such code. 1 when some entry is outdated, else 2.
int32_t CheckEntries(ICheckFix& kind, std::span<ConfigEntry> entries, bool stopOnError);

// Repairs the entries whose status (left by the last check) is not 2; the
// first failed repair ends the run with its code.
int32_t FixEntries(ICheckFix& kind, std::span<ConfigEntry> entries);

// The engine operations over the kinds of one factory.
class CheckFixEngine {
 public:
  explicit CheckFixEngine(CheckFixFactory& factory) : factory_(factory) {}

  // 0 when no kind has the group's type; else CheckEntries over its entries.
  int32_t CheckGroup(ConfigGroup& group, bool stopOnError);
  // 0 when no kind has the group's type; else FixEntries over its entries.
  int32_t FixGroup(ConfigGroup& group);
  // Checks the item's detect entries with the kinds their "dtype" names: -5
  // when one names no kind; 1 when some entry is outdated; else 2 or the
  // failure's code. An item without detect entries checks as 2.
  int32_t CheckItem(ConfigItem& item, bool stopOnError);
  // Runs the item's installers until one succeeds, then repairs the detect
  // entries that are not satisfied; 2 when they all are satisfied or
  // repaired. `context` reaches the installers' download reports.
  int32_t InstallItem(uintptr_t context, ConfigItem& item);
  // True when `appInfo` calls for an update; `imperative` (optional) tells
  // whether it is mandatory ("true" in any case, or "1").
  bool CheckUpdate(ConfigItem& appInfo, bool* imperative);

 private:
  // Check of one detect entry: BeginCheck, Check, EndCheck as far as they
  // give 1 or 2. Sets `outdated` when the entry counts as outdated.
  int32_t CheckDetect(ICheckFix& kind, ConfigEntry& entry, bool* outdated);
  void RunInstallers(uintptr_t context, ConfigItem& item);

  CheckFixFactory& factory_;
};

// The same operations over the program's kinds and configuration model.
int32_t CheckGroup(ConfigGroup& group, bool stopOnError);
int32_t FixGroup(ConfigGroup& group);
int32_t CheckItem(ConfigItem& item, bool stopOnError);
int32_t InstallItem(uintptr_t context, ConfigItem& item);
bool CheckUpdate(bool* imperative);

}  // namespace Vantrel::Assistant
