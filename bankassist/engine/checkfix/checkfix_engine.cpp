/*
 * Drives the check-fix kinds over configuration entries and reports every outcome as a
 * CheckFixCode. CheckEntries and FixEntries wrap a run in the kind's Begin and End calls and store
 * each entry's code as its status; FixEntries relies on the statuses a prior check left behind.
 * The engine finds a kind by a group's type or by an entry's "dtype" in its factory. Installing
 * runs the "install" kind and then repairs the detect entries, and an update is due when the
 * app-info item does not check as satisfied. Each free function builds an engine over the global
 * factory for that one call.
 */
#include "bankassist/engine/checkfix/checkfix_engine.h"

#include <string>

namespace Vantrel::Assistant {
namespace {

using namespace CheckFixCode;

// The attribute through which the install kind learns the download's context.
constexpr const char* kContextAttribute = "<para>";

// Only ASCII letters change; every other byte, including UTF-8 sequences, is kept.
std::string LowerAscii(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

CheckFixEngine GlobalEngine() { return CheckFixEngine(GlobalCheckFixFactory()); }

}  // namespace

int32_t CheckEntries(ICheckFix& kind, std::span<ConfigEntry> entries, bool stopOnError) {
  int32_t begun = kind.BeginCheck();
  if (begun != Satisfied) return begun;
  // All statuses are reset first, so entries left unchecked after an early stop read as 0 rather
  // than an earlier result.
  for (ConfigEntry& entry : entries) entry.status = NoKind;
  int32_t result = Satisfied;
  bool outdated = false;
  for (ConfigEntry& entry : entries) {
    int32_t code = kind.Check(entry);
    entry.status = code;
    if (code == Outdated) {
      outdated = true;
    } else if (code != Satisfied) {
      if (stopOnError) return code;
      result = code;
    }
  }
  if (result != Satisfied) return result;  // EndCheck is not called then
  int32_t ended = kind.EndCheck();
  if (ended != Satisfied) return ended;
  // For example, codes 2, 1, 2 give 1; codes 2, f, 1 with f a failure and no stopping give f, and
  // EndCheck is skipped.
  return outdated ? Outdated : Satisfied;
}

int32_t FixEntries(ICheckFix& kind, std::span<ConfigEntry> entries) {
  int32_t begun = kind.BeginFix();
  if (begun != Satisfied) return begun;
  for (ConfigEntry& entry : entries) {
    // Entries the last check found satisfied are skipped, so a fix without a prior check works
    // from whatever statuses the entries already held.
    if (entry.status == Satisfied) continue;
    int32_t code = kind.Fix(entry);
    entry.status = code;
    if (code != Satisfied) return code;  // EndFix is not called then
  }
  return kind.EndFix();
}

int32_t CheckFixEngine::CheckGroup(ConfigGroup& group, bool stopOnError) {
  ICheckFix* kind = factory_.Find(group.type);
  return kind ? CheckEntries(*kind, group.entries, stopOnError) : NoKind;
}

int32_t CheckFixEngine::FixGroup(ConfigGroup& group) {
  ICheckFix* kind = factory_.Find(group.type);
  return kind ? FixEntries(*kind, group.entries) : NoKind;
}

int32_t CheckFixEngine::CheckDetect(ICheckFix& kind, ConfigEntry& entry, bool* outdated) {
  int32_t code = kind.BeginCheck();
  if (code != Satisfied) return code;
  entry.status = NoKind;
  code = kind.Check(entry);
  entry.status = code;
  // A failure returns before EndCheck; an outdated result still completes the check and is
  // reported through `outdated`, not as the return value.
  if (code != Satisfied && code != Outdated) return code;
  int32_t ended = kind.EndCheck();
  if (ended != Satisfied) return ended;
  if (code == Outdated) *outdated = true;
  return Satisfied;
}

int32_t CheckFixEngine::CheckItem(ConfigItem& item, bool stopOnError) {
  int32_t result = Satisfied;
  bool needs = false;
  for (ConfigEntry& entry : item.detects) {
    ICheckFix* kind = factory_.Find(GetAttribute(entry, "dtype"));
    // A missing kind stops the whole check at once, even without stopOnError, and leaves the
    // remaining entries unchecked.
    if (!kind) return DetectNoKind;
    int32_t code = CheckDetect(*kind, entry, &needs);
    if (code == Satisfied) continue;
    if (code == Outdated) {
      needs = true;
      continue;
    }
    result = code;
    if (stopOnError) break;
  }
  if (result != Satisfied) return result;
  return needs ? Outdated : Satisfied;
}

void CheckFixEngine::RunInstallers(uintptr_t context, ConfigItem& item) {
  if (item.installers.empty()) return;
  ICheckFix* installer = factory_.Find("install");
  if (!installer) return;
  for (ConfigEntry& entry : item.installers) {
    // Only an entry the install kind checks as satisfied is tried. The first successful Fix ends
    // the loop, and failed ones are passed over.
    if (installer->Check(entry) != Satisfied) continue;
    // The context travels as decimal text in the entry's attributes and replaces any earlier value
    // there.
    entry.attributes[kContextAttribute] = std::to_string(static_cast<uint64_t>(context));
    if (installer->Fix(entry) == Satisfied) break;
  }
}

int32_t CheckFixEngine::InstallItem(uintptr_t context, ConfigItem& item) {
  // The installers' own results do not decide: the item is installed when
  // its detect entries are satisfied or can be repaired.
  RunInstallers(context, item);
  for (ConfigEntry& entry : item.detects) {
    ICheckFix* kind = factory_.Find(GetAttribute(entry, "dtype"));
    if (!kind) continue;
    bool outdated = false;
    // A detect entry that checks satisfied and not outdated needs nothing. If it was only
    // outdated, its status is 2, so just BeginFix and EndFix run; if its check failed, its status
    // is that failure, so Fix runs as well.
    if (CheckDetect(*kind, entry, &outdated) == Satisfied && !outdated) continue;
    int32_t code = kind->BeginFix();
    if (code != Satisfied) return code;
    if (entry.status != Satisfied) {
      code = kind->Fix(entry);
      entry.status = code;
      if (code != Satisfied) return code;
    }
    code = kind->EndFix();
    if (code != Satisfied) return code;
  }
  return Satisfied;
}

bool CheckFixEngine::CheckUpdate(ConfigItem& appInfo, bool* imperative) {
  int32_t code = CheckItem(appInfo, true);
  if (imperative) {
    std::string value = LowerAscii(GetAttribute(appInfo, "imperative"));
    *imperative = value == "true" || value == "1";
  }
  // Any code other than 2 counts, so a missing kind (-5) or a failed check also reports an update.
  return code != Satisfied;
}

int32_t CheckGroup(ConfigGroup& group, bool stopOnError) {
  return GlobalEngine().CheckGroup(group, stopOnError);
}
int32_t FixGroup(ConfigGroup& group) { return GlobalEngine().FixGroup(group); }
int32_t CheckItem(ConfigItem& item, bool stopOnError) {
  return GlobalEngine().CheckItem(item, stopOnError);
}
int32_t InstallItem(uintptr_t context, ConfigItem& item) {
  return GlobalEngine().InstallItem(context, item);
}
bool CheckUpdate(bool* imperative) {
  return GlobalEngine().CheckUpdate(GlobalConfigModel().GetAppInfo(), imperative);
}

}  // namespace Vantrel::Assistant
