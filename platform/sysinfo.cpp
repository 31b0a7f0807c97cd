// Machine facts that follow from names alone, shared by every backend.
#include "platform/sysinfo.h"

#include <array>
#include <utility>

namespace Vantrel::Platform {

// Matching is exact and case-sensitive, so "X86_64", or a name with a trailing blank or newline,
// maps to PROCESSOR_ARCHITECTURE_UNKNOWN.
uint16_t ArchitectureFromMachineName(std::string_view machine) {
  // Several kernel spellings share one number: "x86_64" and "amd64" both give 9, and each of
  // "i386" to "i686" gives 0.
  static constexpr std::array<std::pair<std::string_view, uint16_t>, 11> kMachines{{
      {"x86_64", PROCESSOR_ARCHITECTURE_AMD64},
      {"amd64", PROCESSOR_ARCHITECTURE_AMD64},
      {"ia64", PROCESSOR_ARCHITECTURE_IA64},
      {"i386", PROCESSOR_ARCHITECTURE_INTEL},
      {"i486", PROCESSOR_ARCHITECTURE_INTEL},
      {"i586", PROCESSOR_ARCHITECTURE_INTEL},
      {"i686", PROCESSOR_ARCHITECTURE_INTEL},
      {"aarch64", PROCESSOR_ARCHITECTURE_ARM64},
      {"arm64", PROCESSOR_ARCHITECTURE_ARM64},
      {"armv7l", PROCESSOR_ARCHITECTURE_ARM},
      {"armv6l", PROCESSOR_ARCHITECTURE_ARM},
  }};
  // A linear search over the 11 pairs; no name appears twice, so their order does not change the
  // result.
  for (const auto& [name, architecture] : kMachines)
    if (name == machine) return architecture;
  return PROCESSOR_ARCHITECTURE_UNKNOWN;
}

}  // namespace Vantrel::Platform
