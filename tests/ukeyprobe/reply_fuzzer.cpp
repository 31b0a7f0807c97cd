// Fuzz target: arbitrary bytes as a stream of 65-byte reply reports fed to
// both reassembly modes; the sanitizers report any access outside the reply.
#include <cstddef>
#include <cstdint>
#include <span>

#include "ukeyprobe/reportframing.h"

using Vantrel::UKey::kReportSize;
using Vantrel::UKey::ReplyAssembler;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ReplyAssembler announced = ReplyAssembler::AnnouncedLength();
  ReplyAssembler fixed = ReplyAssembler::FixedArea(80);
  bool announcedDone = false;
  for (size_t at = 0; at + kReportSize <= size; at += kReportSize) {
    std::span<const uint8_t, kReportSize> report(data + at, kReportSize);
    if (!announcedDone) {
      auto outcome = announced.Add(report);
      announcedDone = outcome == ReplyAssembler::Outcome::Refused ||
                      outcome == ReplyAssembler::Outcome::Complete;
    }
    fixed.Add(report);
  }
  return 0;
}
