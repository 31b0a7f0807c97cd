// The HID probe against simulated devices: the device scan and its limits,
// the first-generation status exchange, Transceive and the second-generation
// handshake.
#include <gtest/gtest.h>

#include "tests/ukeyprobe/simtoken.h"
#include "ukeyprobe/hidprobe.h"

namespace Vantrel::UKey {
namespace {

using Testing::FirstGenerationToken;
using Testing::SecondGenerationToken;
using Testing::SimulatedBus;
using Testing::SimulatedDevice;
using Testing::TestHandshakeKeys;

// A 202-byte status that starts with 00 81, the prefix the Answers0081 case is found with.
// Although the reply is long, the probe must still see those leading bytes and report the key.
std::vector<uint8_t> LongStatus() {
  std::vector<uint8_t> status(202, 7);
  status[0] = 0x00;
  status[1] = 0x81;
  return status;
}

// Paths in bus order; the scan tests rely on index 0 being listed first.
std::string PathOf(size_t index) { return "/dev/hidraw" + std::to_string(index); }

// Each Probe call builds a fresh HidProbe over the same bus, keys and limits. A test can change
// those fields between calls, and the simulated devices keep their recorded traffic across calls
// because the bus holds them by shared pointer.
class HidProbeTest : public ::testing::Test {
 protected:
  SimulatedBus bus;
  HandshakeKeys keys = TestHandshakeKeys();
  ProbeLimits limits;
  int Probe(ProbeKind kind) { return HidProbe(bus, keys, limits).Probe(kind); }
};

// --- first generation -------------------------------------------------------

struct FirstGenerationCase {
  // The bytes the token frames as its reply to the status command.
  const char* name;
  std::vector<uint8_t> status;
  // Adjusts the token's ids or fault flags before it joins the bus.
  void (*configure)(FirstGenerationToken&);
  int expected;
};

class FirstGenerationProbe : public HidProbeTest,
                             public ::testing::WithParamInterface<FirstGenerationCase> {};

TEST_P(FirstGenerationProbe, RecognisesTheKeyByIdsAndStatus) {
  auto token = std::make_shared<FirstGenerationToken>(GetParam().status);
  GetParam().configure(*token);
  bus.Add(PathOf(0), token);
  limits.replyTimeoutMs = 200;  // a reply that never completes ends the wait early
  EXPECT_EQ(Probe(ProbeKind::FirstGeneration), GetParam().expected);
}

// Only 00 81 as the first two status bytes marks the key; 00 80 does not. Changing either id rules
// the device out. When the command cannot be sent or the status cannot be read, the id match alone
// makes it a key; the 00 80 status in those cases proves the status was never used. Leading empty
// reports are skipped, and a reply arriving one byte per report (chunk 1) is still reassembled.
INSTANTIATE_TEST_SUITE_P(
    Status, FirstGenerationProbe,
    ::testing::Values(
        FirstGenerationCase{"Answers0081", {0x00, 0x81, 0x12, 0x34}, [](FirstGenerationToken&) {}, kProbeFound},
        FirstGenerationCase{"Answers0080", {0x00, 0x80, 0x12, 0x34}, [](FirstGenerationToken&) {}, kProbeNotFound},
        FirstGenerationCase{"OtherProduct", {0x00, 0x81},
                            [](FirstGenerationToken& t) { t.attributes.productId = 0x0804; }, kProbeNotFound},
        FirstGenerationCase{"OtherVendor", {0x00, 0x81},
                            [](FirstGenerationToken& t) { t.attributes.vendorId = 0x096F; }, kProbeNotFound},
        FirstGenerationCase{"CommandCannotBeSent", {0x00, 0x80},
                            [](FirstGenerationToken& t) { t.failSetFeature = true; }, kProbeFound},
        FirstGenerationCase{"StatusCannotBeRead", {0x00, 0x80},
                            [](FirstGenerationToken& t) { t.failGetFeature = true; }, kProbeFound},
        FirstGenerationCase{"EmptyReportsBeforeTheReply", {0x00, 0x81},
                            [](FirstGenerationToken& t) { t.emptyReportsFirst = 5; }, kProbeFound},
        FirstGenerationCase{"ReplyByteByByte", {0x00, 0x81, 0x00, 0x00},
                            [](FirstGenerationToken& t) { t.chunk = 1; }, kProbeFound},
        FirstGenerationCase{"ReplyLongerThanTheArea", LongStatus(),
                            [](FirstGenerationToken&) {}, kProbeFound}),
    [](const auto& info) { return info.param.name; });

// The 5-byte status command fits in one report. The report holds id 0, then total 5, offset 0 and
// length 5 as big-endian 16-bit fields, then the command bytes, zero-padded to 65 bytes.
// featureReports records only SetFeature calls, so exactly one entry means the reply is read
// without sending anything further.
TEST_F(HidProbeTest, FirstGenerationStatusCommandIsOneFeatureReport) {
  auto token = std::make_shared<FirstGenerationToken>(std::vector<uint8_t>{0x00, 0x81});
  bus.Add(PathOf(0), token);
  ASSERT_EQ(Probe(ProbeKind::FirstGeneration), kProbeFound);
  std::vector<uint8_t> expected(65, 0);
  uint8_t head[] = {0x00, 0x00, 0x05, 0x00, 0x00, 0x00, 0x05, 0x80, 0xFC, 0x02, 0x00, 0x04};
  std::copy(std::begin(head), std::end(head), expected.begin());
  ASSERT_EQ(token->featureReports.size(), 1u);
  EXPECT_EQ(token->featureReports[0], expected);
}

TEST_F(HidProbeTest, NeverCompletingStatusCountsAsPresent) {
  // Matched by its ids, the device stays a key even when its reply never ends.
  auto token = std::make_shared<FirstGenerationToken>(std::vector<uint8_t>{});
  bus.Add(PathOf(0), token);
  limits.replyTimeoutMs = 50;
  EXPECT_EQ(Probe(ProbeKind::FirstGeneration), kProbeFound);
}

// --- the scan ---------------------------------------------------------------

TEST_F(HidProbeTest, NoHidDeviceAtAll) {
  // An empty bus gives kProbeNotFound, which is distinct from the list failure in the next test.
  EXPECT_EQ(Probe(ProbeKind::FirstGeneration), kProbeNotFound);
  EXPECT_EQ(Probe(ProbeKind::SecondGeneration), kProbeNotFound);
}

TEST_F(HidProbeTest, DeviceListUnavailable) {
  // ListDevices then fails, and both probe kinds report that as their own code rather than as not
  // found.
  bus.listUnavailable = true;
  EXPECT_EQ(Probe(ProbeKind::FirstGeneration), kProbeNoDeviceList);
  EXPECT_EQ(Probe(ProbeKind::SecondGeneration), kProbeNoDeviceList);
}

// Indexes 0 to 127 are plain SimulatedDevices that the probe does not take for keys. The key at
// index 128 is never even opened, so the scan examines no more than 128 entries. opens counts Open
// calls per path.
TEST_F(HidProbeTest, OnlyTheFirst128InterfacesAreExamined) {
  for (size_t i = 0; i < 128; ++i) bus.Add(PathOf(i), std::make_shared<SimulatedDevice>());
  bus.Add(PathOf(128), std::make_shared<FirstGenerationToken>(std::vector<uint8_t>{0x00, 0x81}));
  EXPECT_EQ(Probe(ProbeKind::FirstGeneration), kProbeNotFound);
  EXPECT_EQ(bus.opens[PathOf(127)], 1);
  EXPECT_EQ(bus.opens.count(PathOf(128)), 0u);
}

// The boundary partner of the previous test: index 127, the 128th entry, is still examined.
TEST_F(HidProbeTest, KeyAtTheLastExaminedInterfaceIsFound) {
  for (size_t i = 0; i < 127; ++i) bus.Add(PathOf(i), std::make_shared<SimulatedDevice>());
  bus.Add(PathOf(127), std::make_shared<FirstGenerationToken>(std::vector<uint8_t>{0x00, 0x81}));
  EXPECT_EQ(Probe(ProbeKind::FirstGeneration), kProbeFound);
}

// The second token is never opened once the first has answered.
TEST_F(HidProbeTest, ScanStopsAtTheFirstKey) {
  bus.Add(PathOf(0), std::make_shared<FirstGenerationToken>(std::vector<uint8_t>{0x00, 0x81}));
  bus.Add(PathOf(1), std::make_shared<FirstGenerationToken>(std::vector<uint8_t>{0x00, 0x81}));
  EXPECT_EQ(Probe(ProbeKind::FirstGeneration), kProbeFound);
  EXPECT_EQ(bus.opens.count(PathOf(1)), 0u);
}

// A 4096-character path is not skipped; it ends the scan, so the key after it at PathOf(1) is
// never reached.
TEST_F(HidProbeTest, OverlongDevicePathEndsTheScan) {
  bus.Add("/dev/" + std::string(4096, 'x'), std::make_shared<SimulatedDevice>());
  bus.Add(PathOf(1), std::make_shared<FirstGenerationToken>(std::vector<uint8_t>{0x00, 0x81}));
  EXPECT_EQ(Probe(ProbeKind::FirstGeneration), kProbeNotFound);
}

// --- second generation ------------------------------------------------------

struct SecondGenerationCase {
  const char* name;
  // The canned fault the token injects into its answers.
  SecondGenerationToken::Behaviour behaviour;
  // Puts an all-zero report in front of each reply.
  bool emptyReportFirst;
  // Lets one ReadInput return several queued reports at once.
  bool batched;
  int expected;
};

class SecondGenerationProbe : public HidProbeTest,
                              public ::testing::WithParamInterface<SecondGenerationCase> {};

TEST_P(SecondGenerationProbe, HandshakeDecides) {
  auto token = std::make_shared<SecondGenerationToken>(GetParam().behaviour);
  token->emptyReportFirst = GetParam().emptyReportFirst;
  token->batchedReplies = GetParam().batched;
  bus.Add(PathOf(0), token);
  EXPECT_EQ(Probe(ProbeKind::SecondGeneration), GetParam().expected);
  // Every case gets at least the key request sent. Each read wait must stay within 30000 ms, the
  // same bound the silent-device Transceive test checks.
  EXPECT_FALSE(token->outputReports.empty());
  for (uint32_t timeout : token->readTimeouts) EXPECT_LE(timeout, 30000u);
}

using Behaviour = SecondGenerationToken::Behaviour;
// The handshake must tolerate a leading empty report and several reports in one read, alone or
// together. A wrong answer, no answer, chunk headers announcing 59 bytes (one more than a report
// carries), or a 7-byte answer instead of 8 each mean not found.
INSTANTIATE_TEST_SUITE_P(
    Handshake, SecondGenerationProbe,
    ::testing::Values(
        SecondGenerationCase{"Genuine", Behaviour::Genuine, false, false, kProbeFound},
        SecondGenerationCase{"GenuineEmptyReportFirst", Behaviour::Genuine, true, false, kProbeFound},
        SecondGenerationCase{"GenuineWholeReplyInOneRead", Behaviour::Genuine, false, true, kProbeFound},
        SecondGenerationCase{"GenuineEmptyReportInTheSameRead", Behaviour::Genuine, true, true, kProbeFound},
        SecondGenerationCase{"WrongAnswer", Behaviour::WrongAnswer, false, false, kProbeNotFound},
        SecondGenerationCase{"Silent", Behaviour::Silent, false, false, kProbeNotFound},
        SecondGenerationCase{"Chunk59Bytes", Behaviour::OversizedChunk, false, false, kProbeNotFound},
        SecondGenerationCase{"SevenByteAnswer", Behaviour::ShortAnswer, false, false, kProbeNotFound}),
    [](const auto& info) { return info.param.name; });

// The bystander never answers. It costs exactly one read wait before the scan moves on and finds
// the token at index 1.
TEST_F(HidProbeTest, KeyBehindABystanderIsFound) {
  auto bystander = std::make_shared<SimulatedDevice>();
  bus.Add(PathOf(0), bystander);
  bus.Add(PathOf(1), std::make_shared<SecondGenerationToken>());
  EXPECT_EQ(Probe(ProbeKind::SecondGeneration), kProbeFound);
  EXPECT_EQ(bystander->readTimeouts.size(), 1u) << "one wait for a reply that never comes";
}

// The token accepts SetInputBufferCount only for counts up to maxInputBuffers. With 2 the probe
// succeeds; with 1 the device is refused before any report is written, so 2 is the lowest count
// the probe settles for.
TEST_F(HidProbeTest, InputBuffersAreAskedDownToTwo) {
  auto token = std::make_shared<SecondGenerationToken>();
  token->maxInputBuffers = 2;
  bus.Add(PathOf(0), token);
  EXPECT_EQ(Probe(ProbeKind::SecondGeneration), kProbeFound);

  token->maxInputBuffers = 1;
  // The same token object stays on the bus, so its old output reports are cleared to see what the
  // second probe sends.
  token->outputReports.clear();
  EXPECT_EQ(Probe(ProbeKind::SecondGeneration), kProbeNotFound);
  EXPECT_TRUE(token->outputReports.empty()) << "nothing is sent to a device that refuses";
}

TEST_F(HidProbeTest, WithoutHandshakeValuesNothingIsSent) {
  auto token = std::make_shared<SecondGenerationToken>();
  bus.Add(PathOf(0), token);
  // Default-constructed keys carry no handshake values. The probe refuses before writing, just as
  // AuthenticateDevice does with incomplete keys.
  keys = HandshakeKeys{};
  EXPECT_EQ(Probe(ProbeKind::SecondGeneration), kProbeNotFound);
  EXPECT_TRUE(token->outputReports.empty());
}

// --- Transceive -------------------------------------------------------------

class TransceiveTest : public ::testing::Test {
 protected:
  // Puts the device at PathOf(0) and opens it through the bus. The handle forwards to the same
  // SimulatedDevice the test still holds.
  std::unique_ptr<Platform::Hid::Device> Open(std::shared_ptr<SimulatedDevice> device) {
    bus.Add(PathOf(0), device);
    std::unique_ptr<Platform::Hid::Device> handle;
    EXPECT_EQ(bus.Open(PathOf(0), &handle), ERROR_SUCCESS);
    return handle;
  }
  SimulatedBus bus;
  // Starts non-empty so each test can see whether Transceive replaced it or cleared it.
  std::vector<uint8_t> reply{1, 2, 3};
};

// The 5-byte key request goes out as one 65-byte output report with the same header layout as the
// first-generation status command. The token answers with 130 bytes: a 128-byte block plus two
// trailing bytes.
TEST_F(TransceiveTest, KeyRequestGoesOutAsOneFramedReport) {
  auto token = std::make_shared<SecondGenerationToken>();
  auto handle = Open(token);
  ASSERT_EQ(Transceive(*handle, TestHandshakeKeys().keyRequest, &reply), ERROR_SUCCESS);
  EXPECT_EQ(reply.size(), 130u);
  ASSERT_EQ(token->outputReports.size(), 1u);
  std::vector<uint8_t> expected(65, 0);
  uint8_t head[] = {0x00, 0x00, 0x05, 0x00, 0x00, 0x00, 0x05};
  std::copy(std::begin(head), std::end(head), expected.begin());
  std::copy(TestHandshakeKeys().keyRequest.begin(), TestHandshakeKeys().keyRequest.end(), expected.begin() + 7);
  EXPECT_EQ(token->outputReports[0], expected);
}

// Transceive waits with a single read whose timeout lies between 29900 and 30000 ms; the lower
// bound leaves room for time spent before the read. On failure the reply is emptied.
TEST_F(TransceiveTest, SilentDeviceEndsWith48AfterThirtySeconds) {
  auto token = std::make_shared<SecondGenerationToken>(Behaviour::Silent);
  auto handle = Open(token);
  EXPECT_EQ(Transceive(*handle, TestHandshakeKeys().keyRequest, &reply), kTransferFailed);
  EXPECT_TRUE(reply.empty());
  ASSERT_EQ(token->readTimeouts.size(), 1u);
  EXPECT_GE(token->readTimeouts[0], 29900u);
  EXPECT_LE(token->readTimeouts[0], 30000u);
}

// A reply whose headers announce 59-byte chunks is refused during reassembly. The call ends with
// kTransferFailed and an empty reply.
TEST_F(TransceiveTest, Chunk59BytesEndsWith48) {
  auto handle = Open(std::make_shared<SecondGenerationToken>(Behaviour::OversizedChunk));
  EXPECT_EQ(Transceive(*handle, TestHandshakeKeys().keyRequest, &reply), kTransferFailed);
  EXPECT_TRUE(reply.empty());
}

// A write error is returned unchanged rather than turned into kTransferFailed, and the reply is
// still cleared.
TEST_F(TransceiveTest, FailedWriteEndsWithItsError) {
  struct Unwritable : SimulatedDevice {
    LSTATUS WriteOutput(const uint8_t*, size_t) override { return ERROR_DEV_NOT_EXIST; }
  };
  auto handle = Open(std::make_shared<Unwritable>());
  EXPECT_EQ(Transceive(*handle, TestHandshakeKeys().keyRequest, &reply), ERROR_DEV_NOT_EXIST);
  EXPECT_TRUE(reply.empty());
}

// A 130-byte command needs three reports at offsets 0, 58 and 116, with lengths 58, 58 and 14. The
// plain device never answers, so with a 10 ms reply timeout the call fails after all three are
// written. The expected frames come from the test framer.
TEST_F(TransceiveTest, LongCommandGoesOutInRisingChunks) {
  auto device = std::make_shared<SimulatedDevice>();
  auto handle = Open(device);
  std::vector<uint8_t> command(130, 0x42);
  ProbeLimits limits;
  limits.replyTimeoutMs = 10;
  EXPECT_EQ(Transceive(*handle, command, &reply, limits), kTransferFailed);
  ASSERT_EQ(device->outputReports.size(), 3u);
  EXPECT_EQ(device->outputReports, Testing::FrameForTest(command));
}

}  // namespace
}  // namespace Vantrel::UKey
