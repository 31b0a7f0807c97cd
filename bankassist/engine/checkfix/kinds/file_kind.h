// The "file" kind: a file that exists with the wanted version and digests,
// replaced from a download when it does not.
//
// Threads: the job thread; no state between calls.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "bankassist/engine/checkfix/icheckfix.h"
#include "platform/winerror.h"

namespace Vantrel::Assistant {

// A "version" attribute: an operator ("=", ">", ">=", "<", "<="; none, or
// any other non-digit, is "=") and up to four numbers major.minor.build.
// revision, each 16 bits, missing ones 0. A text without any digit reads as
// 0.0.0.0.
struct VersionRule {
  enum class Relation { Equal, Newer, NewerOrEqual, Older, OlderOrEqual };
  Relation relation = Relation::Equal;
  uint32_t ms = 0;   // major << 16 | minor
  uint32_t ls = 0;   // build << 16 | revision

  static VersionRule Parse(std::string_view text);
  // Whether a file of version (ms, ls) satisfies the rule.
  bool SatisfiedBy(uint32_t fileMs, uint32_t fileLs) const;
};

// Replaces `target` by `download`: 0 when done, 1 when the target is in use
// and the replacement will happen at the program's next start, otherwise a
// failure result.
HRESULT ReplaceFileWithDownload(const std::string& target, const std::string& download);

class CheckFixFile : public ICheckFix {
 public:
  int32_t Check(const ConfigEntry& entry) override;
  int32_t Fix(const ConfigEntry& entry) override;
};

}  // namespace Vantrel::Assistant
