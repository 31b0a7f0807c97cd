// The check-fix kinds' shared interface and result codes. A kind knows one
// sort of condition on the computer (a registry value, a file, a hosts-file
// line, ...); it checks configuration entries against it and repairs them.
//
// Threads: kinds keep unguarded state between their operations; every
// caller runs on the job thread.
#pragma once
#include <cstdint>

#include "bankassist/engine/config/config_model.h"

namespace Vantrel::Assistant {

// Result codes of kinds and engine operations.
namespace CheckFixCode {
inline constexpr int32_t Satisfied = 2;        // satisfied, or the repair succeeded
inline constexpr int32_t Outdated = 1;         // present but outdated (version, MD5, SHA-1)
inline constexpr int32_t NoKind = 0;           // no kind for the group; an unchecked entry
inline constexpr int32_t CannotHandle = -1;    // the kind cannot handle the entry
inline constexpr int32_t Failed = -2;          // not satisfied, or check or repair failed
inline constexpr int32_t AddOnDisabled = -3;   // browser add-on disabled by the user
inline constexpr int32_t UserRefused = -4;     // the user refused the root certificate
inline constexpr int32_t DetectNoKind = -5;    // an item's detect entry names no kind
}  // namespace CheckFixCode

class ICheckFix {
 public:
  virtual ~ICheckFix() = default;
  virtual int32_t BeginCheck() { return CheckFixCode::Satisfied; }
  // Kinds read the entry's text and attributes and never change them.
  virtual int32_t Check(const ConfigEntry& entry) = 0;
  virtual int32_t EndCheck() { return CheckFixCode::Satisfied; }
  virtual int32_t BeginFix() { return CheckFixCode::Satisfied; }
  virtual int32_t Fix(const ConfigEntry& entry) = 0;
  virtual int32_t EndFix() { return CheckFixCode::Satisfied; }
};

}  // namespace Vantrel::Assistant
