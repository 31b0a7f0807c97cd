/*
 * Converts 64-bit byte counts into a report's 32-bit fields: PercentOf truncates, so 999 of 1000
 * gives 99, and ReportCount clamps into 0 to INT32_MAX.
 */
#include "bankassist/engine/http/download_progress.h"

#include <algorithm>
#include <limits>

namespace Vantrel::Network {

int32_t PercentOf(int64_t received, int64_t total) {
  if (total <= 0 || received <= 0) return 0;
  if (received >= total) return 100;
  return static_cast<int32_t>(received * 100 / total);
}

int32_t ReportCount(int64_t count) {
  constexpr int64_t kMax = std::numeric_limits<int32_t>::max();
  return static_cast<int32_t>(std::clamp<int64_t>(count, 0, kMax));
}

}  // namespace Vantrel::Network
