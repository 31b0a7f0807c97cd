/*
 * Splits outgoing messages into 65-byte reports and rebuilds replies from incoming ones.
 * FrameMessage writes a 7-byte header before each chunk, and ReadChunkHeader parses that header
 * back. ReplyAssembler::Add hands each non-empty report to the fixed-area rule or the
 * announced-length rule, whichever its factory chose.
 */
#include "ukeyprobe/reportframing.h"

#include <algorithm>
#include <cstring>

namespace Vantrel::UKey {
namespace {

// The header is the report id byte plus three 16-bit fields, and 7 + 58 gives the 65-byte report.
constexpr size_t kHeaderSize = 7;

void PutBigEndian16(uint8_t* at, size_t value) {
  at[0] = static_cast<uint8_t>(value >> 8);
  at[1] = static_cast<uint8_t>(value);
}

uint16_t GetBigEndian16(const uint8_t* at) {
  return static_cast<uint16_t>((at[0] << 8) | at[1]);
}

}  // namespace

std::vector<Report> FrameMessage(std::span<const uint8_t> message) {
  std::vector<Report> reports;
  if (message.empty() || message.size() > kMaxMessageSize) return reports;
  // Example: a 130-byte message gives three reports at offsets 0, 58 and 116, with lengths 58, 58
  // and 14. Each report announces a total of 130.
  for (size_t offset = 0; offset < message.size(); offset += kChunkCapacity) {
    size_t length = std::min(kChunkCapacity, message.size() - offset);
    Report& report = reports.emplace_back();
    // Zeroing keeps the report id at 0 and pads a short last chunk with zeros.
    report.fill(0);
    PutBigEndian16(&report[1], message.size());
    PutBigEndian16(&report[3], offset);
    PutBigEndian16(&report[5], length);
    std::memcpy(&report[kHeaderSize], message.data() + offset, length);
  }
  return reports;
}

ChunkHeader ReadChunkHeader(std::span<const uint8_t, kReportSize> report) {
  return {GetBigEndian16(&report[1]), GetBigEndian16(&report[3]), GetBigEndian16(&report[5])};
}

ReplyAssembler ReplyAssembler::FixedArea(size_t size) { return ReplyAssembler(true, size); }

ReplyAssembler ReplyAssembler::AnnouncedLength() { return ReplyAssembler(false, 0); }

ReplyAssembler::Outcome ReplyAssembler::Add(std::span<const uint8_t, kReportSize> report) {
  ChunkHeader header = ReadChunkHeader(report);
  if (header.Empty()) return Outcome::Empty;
  const uint8_t* data = report.data() + kHeaderSize;
  return fixed_ ? AddFixed(header, data) : AddAnnounced(header, data);
}

ReplyAssembler::Outcome ReplyAssembler::AddFixed(const ChunkHeader& header, const uint8_t* data) {
  size_t end = size_t{header.offset} + header.length;
  // In fixed mode an oversized length is not refused. The chunk is ignored and the reply keeps
  // waiting.
  if (header.length > kChunkCapacity) return Outcome::NeedMore;
  if (end <= reply_.size()) std::memcpy(reply_.data() + header.offset, data, header.length);
  // Completion goes by the header's own total, so a reply can complete even when chunks were
  // dropped because they fell outside the area.
  return end == header.total ? Outcome::Complete : Outcome::NeedMore;
}

ReplyAssembler::Outcome ReplyAssembler::AddAnnounced(const ChunkHeader& header,
                                                     const uint8_t* data) {
  if (!started_) {
    // The first non-empty report sets the area size. Every later report must announce that same
    // total.
    reply_.assign(header.total, 0);
    started_ = true;
  }
  // The end is computed in size_t, so a 16-bit offset plus length cannot wrap before the bounds
  // check.
  size_t end = size_t{header.offset} + header.length;
  if (header.length > kChunkCapacity || header.total != reply_.size() || end > reply_.size())
    return Outcome::Refused;
  std::memcpy(reply_.data() + header.offset, data, header.length);
  return end == header.total ? Outcome::Complete : Outcome::NeedMore;
}

}  // namespace Vantrel::UKey
