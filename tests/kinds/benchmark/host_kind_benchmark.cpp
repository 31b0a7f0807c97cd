// Times the hosts kind's BeginCheck and Check for 20 host entries over a
// hosts file of 200,000 lines (as blocklists are), next to grep -icE with the
// same 20 patterns over the same file, and prints the kind's peak memory.
//
// usage: host_kind_benchmark [lines]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "bankassist/engine/checkfix/kinds/host_kind.h"
#include "tests/support/sysroot.h"

namespace {

using Clock = std::chrono::steady_clock;

// VmHWM or VmRSS of this process, in kB.
long StatusKb(const std::string& field) {
  // Scans /proc/self/status line by line and takes the first line that starts with the field name
  // plus a colon. atol then reads the number after the colon, skipping the spaces and stopping at
  // " kB", so "VmHWM:   5120 kB" gives 5120. The result is -1 when the field is absent or the file
  // cannot be read.
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind(field + ":", 0) == 0) return std::atol(line.c_str() + field.size() + 1);
  }
  return -1;
}

// Builds an extended regular expression for grep that escapes only the dots, so "a.b" becomes
// "a\.b". A line then counts when it is digits, dots and whitespace, then the host, then optional
// whitespace and an optional comment that ends in whitespace.
std::string GrepPattern(const std::string& host) {
  std::string escaped;
  for (char c : host) escaped += c == '.' ? std::string("\\.") : std::string(1, c);
  return "^[[:space:][:digit:].]+" + escaped + "[[:space:]]*(#.+[[:space:]])?$";
}

// Returns the seconds elapsed since start on the steady clock, as a fraction.
double Seconds(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

}  // namespace

int main(int argc, char** argv) {
  // A non-numeric argument makes atol return 0, which leaves only the two localhost lines and no
  // redirected names.
  long lines = argc > 1 ? std::atol(argv[1]) : 200000;
  // The sysroot lives for the whole of main, so the kind reads this root's etc/hosts and never the
  // real one.
  Vantrel::Testing::TempSysroot root;
  std::string hosts = root / "etc/hosts";
  std::vector<std::string> entries;
  for (int i = 0; i < 20; ++i) entries.push_back("ebank" + std::to_string(i) + ".lanchuan-bank.example");
  {
    // The empty write gives the path to the sysroot first. The binary stream then truncates the
    // file and refills it, and binary mode keeps the "\n" line ends as written.
    root.WriteFile("etc/hosts", "");
    std::ofstream out(hosts, std::ios::binary);
    out << "127.0.0.1 localhost\n::1 localhost ip6-localhost\n";
    for (long i = 0; i < lines; ++i) {
      // i % 977 spreads the names over 977 tracker domains. Every 50th line also gets a comment
      // that ends in a space, a form the grep pattern accepts.
      out << "0.0.0.0 ad" << i << ".tracker" << (i % 977) << ".example";
      if (i % 50 == 0) out << " # blocked ";
      out << "\n";
      // Three of the bank's names are redirected somewhere in the file.
      if (i == lines / 3 || i == lines / 2 || i == lines - 2) out << "10.6.6.6 " << entries[i % 20] << "\n";
    }
  }
  // The writing block has already closed its stream, so its bytes are flushed. Opening at the end
  // makes tellg return the file size.
  std::ifstream sized(hosts, std::ios::binary | std::ios::ate);
  long fileBytes = long(sized.tellg());

  // The baseline is taken before the kind exists, so the later VmHWM minus this value approximates
  // what BeginCheck and Check added.
  long rssBefore = StatusKb("VmRSS");
  Vantrel::Assistant::CheckFixHost kind;
  auto start = Clock::now();
  int failed = 0;
  // Check relies on BeginCheck having read the file, so the benchmark exits with 1 if BeginCheck
  // does not report 2. The time covers BeginCheck and the 20 Checks together.
  if (kind.BeginCheck() != 2) return 1;
  for (const std::string& host : entries) {
    Vantrel::Assistant::ConfigEntry entry;
    entry.text = host;
    // With the default 200000 lines the redirected lines sit at i = 66666, 100000 and 199998,
    // which are entries 6, 0 and 18, so this count is expected to be 3.
    if (kind.Check(entry) != 2) ++failed;
  }
  double kindSeconds = Seconds(start);
  // The peak is read before grep runs. grep runs in child processes whose memory does not appear
  // in this process's status anyway.
  long peak = StatusKb("VmHWM");

  start = Clock::now();
  long grepMatches = 0;
  for (const std::string& host : entries) {
    // The single quotes keep the pattern's brackets, "$" and "|" away from the shell. -i ignores
    // case, -c prints the count of matching lines and -E selects extended syntax.
    std::string command = "grep -icE '" + GrepPattern(host) + "' '" + hosts + "'";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return 1;
    long count = 0;
    // If no number can be read, this pattern adds nothing to the total.
    if (std::fscanf(pipe, "%ld", &count) == 1) grepMatches += count;
    pclose(pipe);
  }
  double grepSeconds = Seconds(start);

  // VmHWM and VmRSS are in kB, so the difference is multiplied by 1024 to get bytes before it is
  // divided by the file size.
  std::cout << "hosts file: " << lines << " lines, " << fileBytes << " bytes\n"
            << "kind BeginCheck+Check x20: " << kindSeconds << " s, entries found redirected: " << failed << "\n"
            << "grep -icE x20:            " << grepSeconds << " s, matching lines: " << grepMatches << "\n"
            << "time ratio kind/grep:     " << kindSeconds / grepSeconds << " (goal <= 3)\n"
            << "peak memory above start:  " << (peak - rssBefore) * 1024 << " bytes = "
            << double(peak - rssBefore) * 1024 / double(fileBytes) << " x file size (goal < 4)\n";
  return 0;
}
