// The 65-byte report framing: cutting a message into reports and putting a
// reply back together, refusing what reaches outside the reply.
#include <gtest/gtest.h>

#include <numeric>

#include "ukeyprobe/reportframing.h"

namespace Vantrel::UKey {
namespace {

// Bytes count up from 1 and wrap at 256, so a misplaced chunk shows up in the comparison.
std::vector<uint8_t> Message(size_t size) {
  std::vector<uint8_t> message(size);
  std::iota(message.begin(), message.end(), uint8_t{1});
  return message;
}

// Builds a report with chosen and possibly inconsistent header fields. total, offset and length
// are big-endian 16-bit values in bytes 1 to 6, and all 58 payload bytes are set to fill whatever
// length says.
Report MakeReport(uint16_t total, uint16_t offset, uint16_t length, uint8_t fill = 0xAB) {
  Report report{};
  report[1] = total >> 8, report[2] = total & 0xFF;
  report[3] = offset >> 8, report[4] = offset & 0xFF;
  report[5] = length >> 8, report[6] = length & 0xFF;
  for (size_t i = 7; i < kReportSize; ++i) report[i] = fill;
  return report;
}

struct FramingCase {
  const char* name;
  size_t size;
  size_t reports;
  size_t lastChunk;
};

class Framing : public ::testing::TestWithParam<FramingCase> {};

// Frames a message, checks every header and the zero padding, and feeds the reports back in order.
// Only the last report may complete the reply, and the result must equal the original message.
TEST_P(Framing, CutsIntoChunksAndReassemblesIntact) {
  const FramingCase& c = GetParam();
  std::vector<uint8_t> message = Message(c.size);
  std::vector<Report> reports = FrameMessage(message);
  ASSERT_EQ(reports.size(), c.reports);

  ReplyAssembler assembler = ReplyAssembler::AnnouncedLength();
  for (size_t i = 0; i < reports.size(); ++i) {
    const Report& r = reports[i];
    EXPECT_EQ(r[0], 0) << "report id";
    ChunkHeader header = ReadChunkHeader(r);
    EXPECT_EQ(header.total, c.size);
    EXPECT_EQ(header.offset, i * kChunkCapacity);
    EXPECT_EQ(header.length, i + 1 == reports.size() ? c.lastChunk : kChunkCapacity);
    for (size_t j = 7 + header.length; j < kReportSize; ++j)
      EXPECT_EQ(r[j], 0) << "the rest of the report is zero";
    auto outcome = assembler.Add(r);
    EXPECT_EQ(outcome, i + 1 == reports.size() ? ReplyAssembler::Outcome::Complete
                                               : ReplyAssembler::Outcome::NeedMore);
  }
  EXPECT_EQ(assembler.Reply(), message);
}

// A chunk carries 58 bytes. 59 bytes take two reports with 1 in the last. 130 bytes take three
// with 130 - 2*58 = 14 in the last. The largest message takes 1130 reports.
INSTANTIATE_TEST_SUITE_P(
    Sizes, Framing,
    ::testing::Values(FramingCase{"StatusCommand", 5, 1, 5}, FramingCase{"OneFullChunk", 58, 1, 58},
                      FramingCase{"OneByteOver", 59, 2, 1}, FramingCase{"KeyBlockReply", 130, 3, 14},
                      FramingCase{"Largest", kMaxMessageSize, 1130, kMaxMessageSize - 1129 * 58}),
    [](const auto& info) { return info.param.name; });

TEST(Framing, MessagesWithoutFraming) {
  // Empty messages and messages over kMaxMessageSize both frame to no reports, so callers see an
  // empty result instead of an error code.
  EXPECT_TRUE(FrameMessage({}).empty());
  EXPECT_TRUE(FrameMessage(Message(kMaxMessageSize + 1)).empty());
}

// total 0 marks an empty report, even with a nonzero length field. It is reported as Empty, and
// the next report still starts the reply from scratch.
TEST(ReplyAssembler, EmptyReportCarriesNothing) {
  ReplyAssembler assembler = ReplyAssembler::AnnouncedLength();
  EXPECT_EQ(assembler.Add(MakeReport(0, 0, 5)), ReplyAssembler::Outcome::Empty);
  EXPECT_EQ(assembler.Add(MakeReport(3, 0, 3, 7)), ReplyAssembler::Outcome::Complete);
  EXPECT_EQ(assembler.Reply(), std::vector<uint8_t>(3, 7));
}

// Each chunk is written at its own offset: bytes 0 to 57 get 1 and bytes 58 and 59 get 2.
// Completion comes once all 60 announced bytes are covered.
TEST(ReplyAssembler, ChunksOutOfOrderLandAtTheirOffsets) {
  ReplyAssembler assembler = ReplyAssembler::AnnouncedLength();
  EXPECT_EQ(assembler.Add(MakeReport(60, 0, 58, 1)), ReplyAssembler::Outcome::NeedMore);
  EXPECT_EQ(assembler.Add(MakeReport(60, 58, 2, 2)), ReplyAssembler::Outcome::Complete);
  std::vector<uint8_t> expected(60, 1);
  expected[58] = expected[59] = 2;
  EXPECT_EQ(assembler.Reply(), expected);
}

struct RefusalCase {
  const char* name;
  std::vector<Report> reports;
};

class ReplyRefusal : public ::testing::TestWithParam<RefusalCase> {};

// Every report but the last must be accepted as NeedMore; the last must be Refused.
TEST_P(ReplyRefusal, RefusesWithoutCopyingOutside) {
  ReplyAssembler assembler = ReplyAssembler::AnnouncedLength();
  const auto& reports = GetParam().reports;
  for (size_t i = 0; i + 1 < reports.size(); ++i)
    ASSERT_EQ(assembler.Add(reports[i]), ReplyAssembler::Outcome::NeedMore);
  EXPECT_EQ(assembler.Add(reports.back()), ReplyAssembler::Outcome::Refused);
}

// The refusals cover: a 59-byte chunk, over the 58-byte capacity. Offset 5 plus length 6 = 11 past
// a total of 10. Offset 0xFFFF. A total that changes from the first report's. All fields at
// 0xFFFF, whose sum of 0x1FFFE does not fit in 16 bits.
INSTANTIATE_TEST_SUITE_P(
    Framing, ReplyRefusal,
    ::testing::Values(RefusalCase{"ChunkOf59Bytes", {MakeReport(100, 0, 59)}},
                      RefusalCase{"ChunkPastTotal", {MakeReport(10, 5, 6)}},
                      RefusalCase{"OffsetPastTotal", {MakeReport(10, 0, 4), MakeReport(10, 0xFFFF, 1)}},
                      RefusalCase{"TotalChangesMidway", {MakeReport(100, 0, 58), MakeReport(200, 58, 42)}},
                      RefusalCase{"LargestLengthFields", {MakeReport(0xFFFF, 0xFFFF, 0xFFFF)}}),
    [](const auto& info) { return info.param.name; });

// FixedArea(80) keeps only reply bytes 0 to 79. The chunk covering 58 to 116 crosses that end and
// is left out whole, not cut, so bytes 58 to 79 stay zero. The 59-byte chunk is ignored here
// rather than Refused. The chunk ending at 200, the announced total, completes the reply even
// though it lies outside the area.
TEST(ReplyAssembler, FixedAreaLeavesOutWhatDoesNotFit) {
  ReplyAssembler assembler = ReplyAssembler::FixedArea(80);
  EXPECT_EQ(assembler.Add(MakeReport(200, 58, 58, 9)), ReplyAssembler::Outcome::NeedMore);  // 58..116
  EXPECT_EQ(assembler.Add(MakeReport(200, 0, 59, 9)), ReplyAssembler::Outcome::NeedMore);   // too long
  EXPECT_EQ(assembler.Add(MakeReport(200, 0, 2, 3)), ReplyAssembler::Outcome::NeedMore);
  EXPECT_EQ(assembler.Add(MakeReport(200, 180, 20, 9)), ReplyAssembler::Outcome::Complete);
  std::vector<uint8_t> expected(80, 0);
  expected[0] = expected[1] = 3;
  EXPECT_EQ(assembler.Reply(), expected);
}

}  // namespace
}  // namespace Vantrel::UKey
