// The engine's targets, each figure beside its peer in the same run:
//   FileDigestHex MD5 and SHA-1 of a 256 MB file against md5sum and sha1sum
//     (goal: at least 0.9 of their throughput, peak memory under 32 MB);
//   GetToFile of a 256 MB file from a loopback server against curl -o
//     (goal: at least 0.8 of curl's throughput, peak memory under 32 MB);
//   reading a configuration of 10,000 entries and 1,000 items against
//     xmllint --noout (goal: at most 3 times xmllint's time).
// Our side runs in a child process of its own so its peak memory is its own.
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bankassist/engine/config/config_model.h"
#include "bankassist/engine/config/file_helpers.h"
#include "bankassist/engine/http/winhttp_agent.h"
#include "bench/engine/bench_measure.h"
#include "platform/text.h"
#include "tests/support/http_server.h"

namespace Vantrel::Bench {
namespace {

// 256 MiB, or 268,435,456 bytes; PrintThroughputRow divides it by kMegabyte, so each row's rate is
// 256 divided by the run's seconds.
constexpr uint64_t kBigFileBytes = 256ull << 20;
constexpr double kMegabyte = 1024.0 * 1024.0;
// Our child and the peer command each get this many runs, and each side reports its best.
constexpr int kRuns = 3;

double Now() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// Bytes that do not compress or repeat in short cycles.
void WriteBigFile(const std::string& path) {
  std::ofstream out(path, std::ios::binary);
  // One block holds 131,072 words, which is 1 MiB; the loop writes 256 such blocks, so the file
  // ends at exactly kBigFileBytes.
  std::vector<uint64_t> block((1 << 20) / sizeof(uint64_t));
  // A fixed non-zero start makes every preparation write the same bytes; from zero, the
  // shift-and-xor steps would only ever produce zeros.
  uint64_t state = 0x9E3779B97F4A7C15ull;
  for (uint64_t written = 0; written < kBigFileBytes; written += block.size() * 8) {
    for (uint64_t& word : block) {
      state ^= state << 13;
      state ^= state >> 7;
      state ^= state << 17;
      word = state;
    }
    out.write(reinterpret_cast<const char*>(block.data()), static_cast<std::streamsize>(block.size() * 8));
  }
}

void WriteConfiguration(const std::string& path) {
  std::ofstream out(path, std::ios::binary);
  out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<checkitems base=\"https://b.example/ocx/\">\n";
  const char* kinds[] = {"registry", "clsid", "file", "host", "dns", "trust", "url", "compatibility"};
  for (int i = 0; i < 10000; ++i) {
    out << "<config type=\"" << kinds[i % 8] << "\"><entry type=\"reg_sz\" name=\"Value" << i
        << "\" value=\"" << i << "\" bit=\"64\">HKEY_LOCAL_MACHINE\\SOFTWARE\\Vantrel\\Key" << i
        << "</entry></config>\n";
  }
  out << "<data name=\"var_url\">https://b.example/var.js</data>\n";
  // Exactly 1,000 items, the count RunChild requires of ItemCount before it treats the read as a
  // success.
  for (int i = 0; i < 1000; ++i) {
    // 100000000000 + i keeps the last group at twelve digits for every i below 1,000; for example,
    // i = 7 gives 100000000007.
    out << "<item name=\"Control " << i << "\" type=\"ocx\" keyid=\"k" << i << "\" flag=\"1\">"
        << "<detect dtype=\"clsid\">{00000000-0000-0000-0000-" << 100000000000 + i << "}</detect>"
        << "<detect dtype=\"file\" version=\"1.0.0." << i << "\">%windir%\\system32\\c" << i
        << ".ocx</detect><installer md5=\"d41d8cd98f00b204e9800998ecf8427e\" command=\"/S\">c"
        << i << ".exe</installer></item>\n";
  }
  out << "<appinfo imperative=\"false\"><detect dtype=\"file\" version=\"1.0.0.3\">app</detect>"
         "</appinfo>\n</checkitems>\n";
}

// argv[2] names the task and the rest are its operands; with the wrong count ok stays false, yet
// the figures are still printed.
int RunChild(int argc, char** argv) {
  std::string what = argc > 2 ? argv[2] : "";
  double start = Now();
  bool ok = false;
  if (what == "digest" && argc == 5) {
    ok = !Assistant::FileDigestHex(argv[4], std::atoi(argv[3])).empty();
  } else if (what == "download" && argc == 5) {
    Network::CWinHttpAgent agent;
    ok = agent.GetToFile(Text::FromUtf8(argv[3]), nullptr, Text::FromUtf8(argv[4])) == 0;
  } else if (what == "config" && argc == 4) {
    std::string bytes;
    Assistant::ConfigModel model;
    ok = Assistant::ReadWholeFile(argv[3], &bytes, Files::FILE_ATTRIBUTE_NORMAL) == 0 &&
         model.Read(bytes) && model.ItemCount() == 1000;
  }
  // The time covers only the work in this branch, not process start-up or argument reading.
  PrintChildFigures(Now() - start, ok);
  // A non-zero exit makes TimeChild skip the figures, so a failure counts as a failed run.
  return ok ? 0 : 1;
}

void PrintThroughputRow(const char* name, const Measurement& ours, const char* peer,
                        const Measurement& theirs, double goalRatio) {
  double mb = static_cast<double>(kBigFileBytes) / kMegabyte;
  // The ratio equals theirs.seconds / ours.seconds: peer 0.45 s and ours 0.50 s give 568.9 against
  // 512 MB/s, a ratio of 0.90, which just meets a 0.9 goal.
  double ourRate = mb / ours.seconds, peerRate = mb / theirs.seconds;
  double ratio = ourRate / peerRate;
  double peakMb = static_cast<double>(ours.peakBytes) / kMegabyte;
  bool met = ours.ok && theirs.ok && ratio >= goalRatio && peakMb < 32;
  std::printf("%-26s %8.1f MB/s  peak %6.1f MB | %-10s %8.1f MB/s | ratio %.2f (goal >= %.1f, peak < 32 MB) %s\n",
              name, ourRate, peakMb, peer, peerRate, ratio, goalRatio, met ? "met" : "NOT MET");
}

int RunBenchmarks(const std::string& self, const std::string& folder) {
  std::filesystem::create_directories(folder);
  std::string big = folder + "/big.bin", copy = folder + "/copy.bin", config = folder + "/item.xml";
  std::printf("Preparing %s ...\n", folder.c_str());
  WriteBigFile(big);
  WriteConfiguration(config);
  // Done before any timing, so no side's first run reads the file from disk.
  TimeCommand("cat " + Quote(big), 1);  // into the page cache for everyone

  // The child's digest operand picks the algorithm: 0 for the MD5 row, 1 for the SHA-1 row.
  PrintThroughputRow("FileDigestHex MD5", TimeChild(self, "digest 0 " + Quote(big), kRuns),
                     "md5sum", TimeCommand("md5sum " + Quote(big), kRuns), 0.9);
  PrintThroughputRow("FileDigestHex SHA-1", TimeChild(self, "digest 1 " + Quote(big), kRuns),
                     "sha1sum", TimeCommand("sha1sum " + Quote(big), kRuns), 0.9);

  // Our download and curl both write to the same copy.bin, each run overwriting the last.
  Testing::LoopbackHttpServer server;
  server.ServeFile("/big.bin", big);
  std::string url = server.Url("/big.bin");
  PrintThroughputRow("GetToFile (loopback)",
                     TimeChild(self, "download " + Quote(url) + " " + Quote(copy), kRuns),
                     "curl -o", TimeCommand("curl -s -o " + Quote(copy) + " " + Quote(url), kRuns),
                     0.8);

  Measurement ours = TimeChild(self, "config " + Quote(config), kRuns);
  Measurement xmllint = TimeCommand("xmllint --noout " + Quote(config), kRuns);
  // A plain time ratio, where lower is better: ours at 60 ms against xmllint's 25 ms gives 2.40
  // times, which meets the goal of at most 3.
  double times = ours.seconds / xmllint.seconds;
  std::printf("%-26s %8.1f ms    peak %6.1f MB | %-10s %8.1f ms   | %.2f times (goal <= 3) %s\n",
              "Read 10k entries/1k items", ours.seconds * 1000,
              static_cast<double>(ours.peakBytes) / kMegabyte, "xmllint", xmllint.seconds * 1000,
              times, ours.ok && xmllint.ok && times <= 3 ? "met" : "NOT MET");
  // item.xml and the folder are left in place; only the two 256 MB files are removed.
  std::filesystem::remove(big);
  std::filesystem::remove(copy);
  return 0;
}

}  // namespace
}  // namespace Vantrel::Bench

int main(int argc, char** argv) {
  // --child must be the first argument; otherwise the first argument, when given, names the work
  // folder.
  if (argc > 1 && std::strcmp(argv[1], "--child") == 0) return Vantrel::Bench::RunChild(argc, argv);
  std::string folder = argc > 1 ? argv[1]
                                : (std::filesystem::temp_directory_path() / "engine_bench").string();
  // Children are started through this resolved path, so they run the same binary whatever the
  // current folder is.
  std::string self = std::filesystem::canonical("/proc/self/exe").string();
  return Vantrel::Bench::RunBenchmarks(self, folder);
}
