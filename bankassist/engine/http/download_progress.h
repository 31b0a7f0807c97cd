// Progress of downloads to disk: the record every report carries and the one
// process-wide handler that receives the reports.
#pragma once
#include <atomic>
#include <cstdint>
#include <string>

namespace Vantrel::Network {

// What the caller of a download ties to it; copied into every report.
struct DownloadContext {
  std::wstring url;
  std::wstring filePath;
  uintptr_t value = 0;
};

struct DownloadProgress {
  const wchar_t* url = nullptr;       // from the caller's context, null without one
  const wchar_t* filePath = nullptr;  // from the caller's context, null without one
  int32_t received = 0;               // bytes so far; 0 in a failure report
  int32_t total = 0;                  // Content-Length, 0 when the response has none
  int32_t percent = 0;                // 0 to 100; 0 while the length is unknown
  uint8_t ok = 0;                     // 1 in progress and success reports, 0 in failures
  uintptr_t context = 0;              // the caller's context value, 0 without one
};

// The handler's answer is not read: downloads always go on.
using ProgressCallbackFn = int (*)(const DownloadProgress* report);

// Null until the application sets it; while null no reports are made.
// Threads: set on the main thread at start-up, read by the thread downloading.
inline std::atomic<ProgressCallbackFn> ProgressCallback{nullptr};

// Whole-number percentage of `received` over `total`, 0 to 100; 0 when the
// total is unknown (0), so an unknown length never divides by zero.
int32_t PercentOf(int64_t received, int64_t total);

// A byte count as the 32-bit fields of a report carry it, saturated.
int32_t ReportCount(int64_t count);

}  // namespace Vantrel::Network
