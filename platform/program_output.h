// Running a system program and reading what it prints: for facts that the
// system offers only through its own tools.
//
// Threads: any.
#pragma once
#include <optional>
#include <string>
#include <vector>

namespace Vantrel::Platform {

// Runs `program` (an absolute path, started directly without a shell) with
// `arguments`, and returns its standard output when it ends with exit code
// 0 within `timeoutMs`. Output past `limit` bytes is a failure too. Nothing
// when it cannot be started, fails, or runs too long (it is then killed).
std::optional<std::string> ReadProgramOutput(const std::string& program,
                                             const std::vector<std::string>& arguments,
                                             int timeoutMs = 5000, size_t limit = 4 << 20);

}  // namespace Vantrel::Platform
