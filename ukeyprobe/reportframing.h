// The report framing the bank's keys speak over HID: every report is 65
// bytes, a report id of 0, then the message's total length, this chunk's
// offset and this chunk's length (all big-endian 16-bit), then up to 58 bytes
// of chunk data. A report whose total length is 0 carries nothing.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace Vantrel::UKey {

inline constexpr size_t kReportSize = 65;
inline constexpr size_t kChunkCapacity = 58;
inline constexpr size_t kMaxMessageSize = 0xFFFF;

using Report = std::array<uint8_t, kReportSize>;

// The reports that carry `message`, in rising offsets. An empty message, or
// one longer than the 16-bit length field can announce, has no framing: the
// result is empty.
std::vector<Report> FrameMessage(std::span<const uint8_t> message);

struct ChunkHeader {
  uint16_t total = 0;
  uint16_t offset = 0;
  uint16_t length = 0;
  bool Empty() const { return total == 0; }
};
ChunkHeader ReadChunkHeader(std::span<const uint8_t, kReportSize> report);

// Puts a reply back together from its reports. A reply from a device is
// outside input: nothing is copied outside the reply area.
class ReplyAssembler {
 public:
  enum class Outcome {
    Empty,     // the report carried nothing
    NeedMore,  // the chunk was taken; the reply is not complete yet
    Complete,  // this chunk ended at the total length
    Refused,   // the report breaks the framing (only in announced-length mode)
  };

  // The first-generation status reply: a fixed area; a chunk that would not
  // fit, or claims more data than a report holds, is left out.
  static ReplyAssembler FixedArea(size_t size);
  // The area is the total length the first report announces; a chunk longer
  // than 58 bytes, one reaching past the total, or a report announcing
  // another total is refused.
  static ReplyAssembler AnnouncedLength();

  Outcome Add(std::span<const uint8_t, kReportSize> report);
  // The reply area: the fixed area, or the total length once announced.
  const std::vector<uint8_t>& Reply() const { return reply_; }

 private:
  ReplyAssembler(bool fixed, size_t size) : fixed_(fixed), reply_(size) {}
  Outcome AddFixed(const ChunkHeader& header, const uint8_t* data);
  Outcome AddAnnounced(const ChunkHeader& header, const uint8_t* data);

  bool fixed_;
  bool started_ = false;
  std::vector<uint8_t> reply_;
};

}  // namespace Vantrel::UKey
