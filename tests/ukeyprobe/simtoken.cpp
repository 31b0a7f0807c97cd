/*
 * Provides simulated HID devices and a simulated bus for the probe tests. SimulatedBus keeps
 * path/device pairs in the order they were added, lists them in that order, counts Open calls per
 * path, and hands out a Handle that forwards to the shared SimulatedDevice, so a test keeps its
 * own pointer and inspects recorded traffic afterwards. SimulatedDevice records feature and output
 * reports and serves queued input reports. FirstGenerationToken answers one status command through
 * feature reports. SecondGenerationToken reassembles output reports into commands and answers the
 * handshake with a fixed RSA test key pair and DES. FrameForTest builds the reports both tokens
 * queue.
 */
#include "tests/ukeyprobe/simtoken.h"

#include <mbedtls/bignum.h>
#include <mbedtls/des.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace Vantrel::Testing {
namespace {

// A report is id byte 0, a 6-byte header and 58 payload bytes.
constexpr size_t kReport = 65;

// A 1024-bit key pair made for these tests only.
constexpr char kModulus[] =
    "b4fc2a46cd239f1baf78eb184f3a0beaa1b884fb1c7e69d2d3a0b52929c319fb5fcebe7c1423be39e3f1a65275ab7c64"
    "9799f733b8411b8a41daa7f6679ee40f2f33ca80d4d38f9c80dd7d0b4a5d9d0a3dee5f0928dfb5af0c1c64f4d92476ff"
    "fed2fd4750719081ec10e7b7d715a0f24ea99582c1c3ad381969c1fd0f6db03b";
// Used only on the token side, in RsaPrivate.
constexpr char kPrivateExponent[] =
    "a691d2e318d8690e950007f776ab68de487b47c0c967bb43b34c9c8f47056e7b41a149056f8fb9fb13c48b1c277a6de1"
    "32fa1c5ef87ccbb9028518c31a794d50f2d4027d50aabe8658448dcf4bf6324f0f808017c14e7dfc3af52ff75871cbb5"
    "f102ad290faa9586b1eafcca853b6c22b10bb53ca58df1f286e98d65bc702f31";

// Reads a big-endian 16-bit value, the layout Put16 writes.
uint16_t Get16(const uint8_t* at) { return static_cast<uint16_t>(at[0] << 8 | at[1]); }

// Only the low 16 bits of value are stored.
void Put16(std::vector<uint8_t>& report, size_t at, size_t value) {
  report[at] = static_cast<uint8_t>(value >> 8);
  report[at + 1] = static_cast<uint8_t>(value);
}

// Computes block^d mod n, written as exactly 128 big-endian bytes with leading zeros. The || chain
// stops at the first nonzero mbedtls return. All five numbers are freed either way before a
// failure becomes an exception that fails the calling test. rr is scratch space for
// mbedtls_mpi_exp_mod.
std::vector<uint8_t> RsaPrivate(const std::vector<uint8_t>& block) {
  mbedtls_mpi n, d, x, y, rr;
  for (mbedtls_mpi* m : {&n, &d, &x, &y, &rr}) mbedtls_mpi_init(m);
  std::vector<uint8_t> modulus = UKey::BytesFromHex(kModulus);
  std::vector<uint8_t> exponent = UKey::BytesFromHex(kPrivateExponent);
  std::vector<uint8_t> out(128);
  int failed = mbedtls_mpi_read_binary(&n, modulus.data(), modulus.size()) ||
               mbedtls_mpi_read_binary(&d, exponent.data(), exponent.size()) ||
               mbedtls_mpi_read_binary(&x, block.data(), block.size()) ||
               mbedtls_mpi_exp_mod(&y, &x, &d, &n, &rr) ||
               mbedtls_mpi_write_binary(&y, out.data(), out.size());
  for (mbedtls_mpi* m : {&n, &d, &x, &y, &rr}) mbedtls_mpi_free(m);
  if (failed) throw std::runtime_error("test key operation failed");
  return out;
}

// Runs single-block DES in ECB mode. It reads exactly 8 bytes of in, so callers pass 8-byte
// vectors.
std::vector<uint8_t> Des(const uint8_t* key, bool encrypt, const std::vector<uint8_t>& in) {
  mbedtls_des_context context;
  mbedtls_des_init(&context);
  encrypt ? mbedtls_des_setkey_enc(&context, key) : mbedtls_des_setkey_dec(&context, key);
  std::vector<uint8_t> out(8);
  mbedtls_des_crypt_ecb(&context, in.data(), out.data());
  mbedtls_des_free(&context);
  return out;
}

// The device handle the bus returns. It shares ownership of the simulated device, so the test's
// pointer and the handle see the same state. Only the buffer-count limit is decided here rather
// than in the device.
class Handle : public Platform::Hid::Device {
 public:
  explicit Handle(std::shared_ptr<SimulatedDevice> device) : device_(std::move(device)) {}
  LSTATUS GetAttributes(Platform::Hid::Attributes* attributes) override {
    *attributes = device_->attributes;
    return ERROR_SUCCESS;
  }
  LSTATUS SetFeature(const uint8_t* report, size_t size) override { return device_->SetFeature(report, size); }
  LSTATUS GetFeature(uint8_t* report, size_t size) override { return device_->GetFeature(report, size); }
  LSTATUS FlushInput() override {
    device_->FlushInput();
    return ERROR_SUCCESS;
  }
  LSTATUS SetInputBufferCount(uint32_t count) override {
    return count <= device_->maxInputBuffers ? ERROR_SUCCESS : ERROR_INVALID_PARAMETER;
  }
  LSTATUS WriteOutput(const uint8_t* report, size_t size) override { return device_->WriteOutput(report, size); }
  LSTATUS ReadInput(uint8_t* buffer, size_t capacity, uint32_t timeoutMs, size_t* received) override {
    return device_->ReadInput(buffer, capacity, timeoutMs, received);
  }

 private:
  std::shared_ptr<SimulatedDevice> device_;
};

}  // namespace

// Built once on first call and shared by every test. The fields go in declaration order: a 4-byte
// exponent, a 5-byte key request, an 8-byte command block for DES, and an expected answer shorter
// than 8 bytes that the token zero-pads.
const UKey::HandshakeKeys& TestHandshakeKeys() {
  static const UKey::HandshakeKeys keys{
      UKey::BytesFromHex(kModulus),
      UKey::BytesFromHex("00010001"),
      UKey::BytesFromHex("80 4B 00 00 82"),
      UKey::BytesFromHex("C0 FF EE 00 12 34 56 78"),
      UKey::BytesFromHex("4F 4B 21 90"),
  };
  return keys;
}

// Cuts message into reports of chunk bytes each and writes total, offset and length headers. A
// nonzero announceChunk replaces the real length in every header, but at most 58 bytes are ever
// copied. A 130-byte message with chunk 58 gives offsets 0, 58 and 116 with lengths 58, 58 and 14.
// An empty message gives no reports.
std::vector<std::vector<uint8_t>> FrameForTest(const std::vector<uint8_t>& message, size_t chunk,
                                               size_t announceChunk) {
  std::vector<std::vector<uint8_t>> reports;
  for (size_t offset = 0; offset < message.size(); offset += chunk) {
    size_t length = std::min(chunk, message.size() - offset);
    std::vector<uint8_t> report(kReport, 0);
    Put16(report, 1, message.size());
    Put16(report, 3, offset);
    Put16(report, 5, announceChunk ? announceChunk : length);
    std::copy_n(message.begin() + offset, std::min<size_t>(length, 58), report.begin() + 7);
    reports.push_back(report);
  }
  return reports;
}

LSTATUS SimulatedDevice::SetFeature(const uint8_t* report, size_t size) {
  featureReports.emplace_back(report, report + size);
  return ERROR_SUCCESS;
}

LSTATUS SimulatedDevice::GetFeature(uint8_t* report, size_t size) {
  std::fill_n(report, size, 0);
  return ERROR_SUCCESS;
}

LSTATUS SimulatedDevice::WriteOutput(const uint8_t* report, size_t size) {
  outputReports.emplace_back(report, report + size);
  return ERROR_SUCCESS;
}

LSTATUS SimulatedDevice::ReadInput(uint8_t* buffer, size_t capacity, uint32_t timeoutMs,
                                   size_t* received) {
  // Every call's timeout is recorded, even when nothing is pending; tests count and bound these
  // waits.
  readTimeouts.push_back(timeoutMs);
  *received = 0;
  if (pendingInput.empty()) return ERROR_TIMEOUT;  // the wait ran out: nothing came
  do {
    const std::vector<uint8_t>& report = pendingInput.front();
    // A report that does not fit the remaining capacity stays queued. If that happens on the first
    // report, the call returns ERROR_SUCCESS with received 0.
    if (report.size() > capacity - *received) break;
    std::memcpy(buffer + *received, report.data(), report.size());
    *received += report.size();
    pendingInput.erase(pendingInput.begin());
  } while (batched && !pendingInput.empty());
  return ERROR_SUCCESS;
}

FirstGenerationToken::FirstGenerationToken(std::vector<uint8_t> status) : status_(std::move(status)) {
  // The id pair the first-generation probe matches; the OtherVendor and OtherProduct cases each
  // change one of them.
  attributes = {0x096E, 0x0803};
}

LSTATUS FirstGenerationToken::SetFeature(const uint8_t* report, size_t size) {
  // The report is recorded before the failure flag is checked, so featureReports shows the attempt
  // even when it fails.
  SimulatedDevice::SetFeature(report, size);
  if (failSetFeature) return ERROR_GEN_FAILURE;
  static const uint8_t kStatus[] = {0x80, 0xFC, 0x02, 0x00, 0x04};
  // Only the exact single-report status command queues a reply; anything else is recorded and
  // ignored. Each match replaces whatever was still queued. The reply is emptyReportsFirst zero
  // reports followed by the status framed chunk bytes at a time.
  if (size == kReport && Get16(report + 1) == 5 && Get16(report + 3) == 0 && Get16(report + 5) == 5 &&
      std::memcmp(report + 7, kStatus, 5) == 0) {
    replyReports_.assign(emptyReportsFirst, std::vector<uint8_t>(kReport, 0));
    for (auto& r : FrameForTest(status_, chunk)) replyReports_.push_back(r);
  }
  return ERROR_SUCCESS;
}

LSTATUS FirstGenerationToken::GetFeature(uint8_t* report, size_t size) {
  if (failGetFeature) return ERROR_GEN_FAILURE;
  std::fill_n(report, size, 0);
  if (replyReports_.empty()) return ERROR_SUCCESS;  // nothing to say: an empty report
  // At most 65 bytes are copied; anything beyond that in a larger buffer keeps its zero fill.
  std::copy_n(replyReports_.front().begin(), std::min(size, kReport), report);
  replyReports_.erase(replyReports_.begin());
  return ERROR_SUCCESS;
}

SecondGenerationToken::SecondGenerationToken(Behaviour behaviour) : behaviour_(behaviour) {}

LSTATUS SecondGenerationToken::WriteOutput(const uint8_t* report, size_t size) {
  // Recorded first. Then only 65-byte reports with id 0 and a chunk inside its announced total are
  // taken in.
  SimulatedDevice::WriteOutput(report, size);
  if (size != kReport || report[0] != 0) return ERROR_INVALID_PARAMETER;
  size_t total = Get16(report + 1), offset = Get16(report + 3), length = Get16(report + 5);
  if (length > 58 || offset + length > total) return ERROR_INVALID_PARAMETER;
  // The buffer takes each report's total; bytes already written below that size are kept.
  incoming_.resize(total);
  std::memcpy(incoming_.data() + offset, report + 7, length);
  // A command is answered as soon as a chunk ends exactly at total, so its chunks must arrive in
  // order. A 130-byte command is answered on its third write.
  if (offset + length == total) {
    Answer(incoming_);
    incoming_.clear();
  }
  return ERROR_SUCCESS;
}

// A key request gets a 128-byte block: desKey_ at the front, then 0x5A filler. The block goes
// through the private key so the public operation with TestHandshakeKeys recovers it, and two
// bytes are appended. OversizedChunk makes every header announce 59. An 8-byte command that
// decrypts to commandBlock gets expectedAnswer, zero-padded to 8 and encrypted. WrongAnswer flips
// the first byte before encryption, and ShortAnswer drops the last encrypted byte. Silent, and any
// other command, get no reply.
void SecondGenerationToken::Answer(const std::vector<uint8_t>& command) {
  const UKey::HandshakeKeys& keys = TestHandshakeKeys();
  if (behaviour_ == Behaviour::Silent) return;
  if (command == keys.keyRequest) {
    std::vector<uint8_t> keyBlock(128, 0x5A);
    std::copy(std::begin(desKey_), std::end(desKey_), keyBlock.begin());
    std::vector<uint8_t> reply = RsaPrivate(keyBlock);
    reply.push_back(0x90);
    reply.push_back(0x00);
    Queue(reply, behaviour_ == Behaviour::OversizedChunk ? 59 : 0);
    return;
  }
  if (command.size() == 8 && Des(desKey_, false, command) == keys.commandBlock) {
    std::vector<uint8_t> plain = keys.expectedAnswer;
    plain.resize(8, 0x00);
    if (behaviour_ == Behaviour::WrongAnswer) plain[0] ^= 0xFF;
    std::vector<uint8_t> reply = Des(desKey_, true, plain);
    if (behaviour_ == Behaviour::ShortAnswer) reply.resize(7);
    Queue(reply);
  }
}

void SecondGenerationToken::Queue(const std::vector<uint8_t>& reply, size_t announceChunk) {
  // Batch mode follows batchedReplies at the moment each reply is queued.
  batched = batchedReplies;
  if (emptyReportFirst) pendingInput.emplace_back(kReport, 0);
  for (auto& report : FrameForTest(reply, 58, announceChunk)) pendingInput.push_back(report);
}

// Listing order is insertion order. Duplicate paths are allowed, but Open always finds the first.
void SimulatedBus::Add(std::string path, std::shared_ptr<SimulatedDevice> device) {
  devices_.emplace_back(std::move(path), std::move(device));
}

LSTATUS SimulatedBus::ListDevices(std::vector<std::string>* paths) {
  // paths is cleared even when listing then fails.
  paths->clear();
  if (listUnavailable) return ERROR_GEN_FAILURE;
  for (auto& [path, device] : devices_) paths->push_back(path);
  return ERROR_SUCCESS;
}

LSTATUS SimulatedBus::Open(const std::string& path, std::unique_ptr<Platform::Hid::Device>* device) {
  // Counted before the lookup, so Open of an unknown path also shows up in opens.
  ++opens[path];
  for (auto& [known, simulated] : devices_) {
    if (known == path) {
      *device = std::make_unique<Handle>(simulated);
      return ERROR_SUCCESS;
    }
  }
  return ERROR_FILE_NOT_FOUND;
}

}  // namespace Vantrel::Testing
