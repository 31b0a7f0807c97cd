/*
 * Times shell commands and fresh runs of this program, keeping the best of several runs. Each run
 * becomes a Measurement that Better folds in, preferring a run that succeeded and then the shorter
 * time; when neither succeeded the later one is kept. A child prints "seconds peakBytes ok" on one
 * line through PrintChildFigures, and TimeChild sends that line into a temporary file and reads
 * the three figures back in that order.
 */
#include "bench/engine/bench_measure.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/memusage.h"

namespace Vantrel::Bench {
namespace {

double Now() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

Measurement Better(const Measurement& a, const Measurement& b) {
  if (!a.ok) return b;
  if (!b.ok) return a;
  return b.seconds < a.seconds ? b : a;
}

}  // namespace

std::string Quote(const std::string& text) {
  std::string quoted = "'";
  // Each ' becomes '\'' (close the quoting, an escaped quote, reopen), so it's comes out as
  // 'it'\''s'.
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

Measurement TimeCommand(const std::string& command, int runs) {
  Measurement best;
  for (int i = 0; i < runs; ++i) {
    double start = Now();
    int status = std::system((command + " >/dev/null 2>&1").c_str());
    Measurement run{Now() - start, 0, status == 0};
    best = Better(best, run);
  }
  return best;
}

Measurement TimeChild(const std::string& self, const std::string& arguments, int runs) {
  Measurement best;
  std::string figures = (std::filesystem::temp_directory_path() / "engine_bench_child.txt").string();
  for (int i = 0; i < runs; ++i) {
    std::string command = Quote(self) + " --child " + arguments + " > " + Quote(figures);
    Measurement run;
    if (std::system(command.c_str()) == 0) {
      std::ifstream in(figures);
      int ok = 0;
      in >> run.seconds >> run.peakBytes >> ok;
      run.ok = in && ok == 1;
    }
    best = Better(best, run);
  }
  std::filesystem::remove(figures);
  return best;
}

void PrintChildFigures(double seconds, bool ok) {
  std::printf("%.6f %llu %d\n", seconds,
              static_cast<unsigned long long>(Platform::PeakResidentBytes()), ok ? 1 : 0);
}

}  // namespace Vantrel::Bench
