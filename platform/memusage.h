// How much memory this process has used, for the benchmarks' figures.
//
// Threads: any.
#pragma once
#include <cstdint>

namespace Vantrel::Platform {

// The largest resident set this process has had so far, in bytes; 0 when the
// system cannot tell.
uint64_t PeakResidentBytes();

}  // namespace Vantrel::Platform
