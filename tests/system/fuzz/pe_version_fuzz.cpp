// libFuzzer target: the version reader on arbitrary file bytes.
#include <cstddef>
#include <cstdint>

#include "bankassist/system/pe_version.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Vantrel::System::ReadFixedVersion(std::span<const uint8_t>(data, size));
  return 0;
}
