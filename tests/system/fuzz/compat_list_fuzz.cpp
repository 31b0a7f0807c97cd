// libFuzzer target: walking, searching and extending arbitrary
// compatibility-list values.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "bankassist/system/compat_list.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<uint8_t> value(data, data + size);
  Vantrel::System::CompatListContains(value, L"bank.example");
  std::vector<uint8_t> added = Vantrel::System::CompatListWithDomain(value, L"bank.example");
  bool complete = false;
  auto entries = Vantrel::System::ReadCompatListEntries(added, &complete);
  // Whatever was read before, the new list must be whole and end with the domain.
  if (!complete || entries.empty() || entries.back().domain != u"bank.example") std::abort();
  if (!Vantrel::System::CompatListContains(added, L"bank.example")) std::abort();
  return 0;
}
