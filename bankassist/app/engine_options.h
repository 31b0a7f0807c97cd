// EngineOptions: the process-wide table from option number to a 32-bit value,
// 0 when unset. Start-up sets its options before any other thread runs; after
// that the table is only read.
#pragma once
#include <cstdint>
#include <map>

namespace Vantrel {

inline constexpr uint32_t ConfigCache = 1000;              // keep and use the cached configuration
inline constexpr uint32_t DownloadToProgramFolder = 1004;  // downloads go beside the program

namespace Detail {
inline std::map<uint32_t, int32_t>& EngineOptionTable() {
  static std::map<uint32_t, int32_t> table;
  return table;
}
}  // namespace Detail

// Threads: main thread during start-up only.
inline void SetEngineOption(uint32_t option, int32_t value) {
  Detail::EngineOptionTable()[option] = value;
}
// Threads: any, once start-up has set the options.
inline int32_t GetEngineOption(uint32_t option) {
  const auto& table = Detail::EngineOptionTable();
  auto found = table.find(option);
  return found == table.end() ? 0 : found->second;
}

}  // namespace Vantrel
