// Timing and running peer programs for the engine benchmark.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

namespace Vantrel::Bench {

struct Measurement {
  double seconds = 0;
  uint64_t peakBytes = 0;  // 0 when not measured
  bool ok = false;
};

// Best of `runs` wall-clock timings of a shell command (its output dropped).
Measurement TimeCommand(const std::string& command, int runs);

// Runs this program again as `self --child <arguments>` in a fresh process,
// so that its peak memory is that of the measured work alone, and reads the
// child's figures. Best of `runs`.
Measurement TimeChild(const std::string& self, const std::string& arguments, int runs);

// What a child prints for its parent.
void PrintChildFigures(double seconds, bool ok);

std::string Quote(const std::string& text);

}  // namespace Vantrel::Bench
