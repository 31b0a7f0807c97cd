// An in-memory HID bus with simulated devices for the probe's tests: the
// bank's first-generation key (status command over feature reports), its
// second-generation key (the handshake over output and input reports, with
// a private key of the tests' own) and bystanders that never answer. The
// devices build and parse the 65-byte report framing themselves, byte by
// byte, independently of the library's framing code.
#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/hid.h"
#include "ukeyprobe/handshake.h"

namespace Vantrel::Testing {

// The tests' own vendor key pair and handshake values.
const UKey::HandshakeKeys& TestHandshakeKeys();

class SimulatedDevice {
 public:
  virtual ~SimulatedDevice() = default;
  Platform::Hid::Attributes attributes{0x1234, 0x5678};
  uint32_t maxInputBuffers = 64;
  std::vector<uint32_t> readTimeouts;              // each ReadInput's time-out
  std::vector<std::vector<uint8_t>> outputReports; // as written
  std::vector<std::vector<uint8_t>> featureReports;

  virtual LSTATUS SetFeature(const uint8_t* report, size_t size);
  virtual LSTATUS GetFeature(uint8_t* report, size_t size);
  virtual LSTATUS WriteOutput(const uint8_t* report, size_t size);
  LSTATUS ReadInput(uint8_t* buffer, size_t capacity, uint32_t timeoutMs, size_t* received);
  void FlushInput() { pendingInput.clear(); }

 protected:
  // Input reports waiting to be read, each delivered by its own read unless
  // `batched` is set.
  std::vector<std::vector<uint8_t>> pendingInput;
  bool batched = false;
};

// Reports carrying `message` in chunks of `chunk` bytes (the length field says
// `chunk`, even past 58, when `announceChunk` is larger).
std::vector<std::vector<uint8_t>> FrameForTest(const std::vector<uint8_t>& message, size_t chunk = 58,
                                               size_t announceChunk = 0);

class FirstGenerationToken : public SimulatedDevice {
 public:
  explicit FirstGenerationToken(std::vector<uint8_t> status);
  bool failSetFeature = false;
  bool failGetFeature = false;
  int emptyReportsFirst = 0;
  size_t chunk = 58;

  LSTATUS SetFeature(const uint8_t* report, size_t size) override;
  LSTATUS GetFeature(uint8_t* report, size_t size) override;

 private:
  std::vector<uint8_t> status_;
  std::vector<std::vector<uint8_t>> replyReports_;
};

class SecondGenerationToken : public SimulatedDevice {
 public:
  enum class Behaviour {
    Genuine,         // answers as the vendor's key does
    WrongAnswer,     // a key of another vendor: decrypts to the wrong answer
    Silent,          // never answers
    OversizedChunk,  // its key block announces a 59-byte chunk
    ShortAnswer,     // answers the command block with 7 bytes
  };
  explicit SecondGenerationToken(Behaviour behaviour = Behaviour::Genuine);
  bool emptyReportFirst = false;  // an empty report comes before every reply
  bool batchedReplies = false;    // a whole reply arrives in one read

  LSTATUS WriteOutput(const uint8_t* report, size_t size) override;

 private:
  void Answer(const std::vector<uint8_t>& command);
  void Queue(const std::vector<uint8_t>& reply, size_t announceChunk = 0);

  Behaviour behaviour_;
  std::vector<uint8_t> incoming_;
  uint8_t desKey_[8] = {0x13, 0x57, 0x9B, 0xDF, 0x02, 0x46, 0x8A, 0xCE};
};

class SimulatedBus : public Platform::Hid::Bus {
 public:
  void Add(std::string path, std::shared_ptr<SimulatedDevice> device);
  bool listUnavailable = false;
  std::map<std::string, int> opens;

  LSTATUS ListDevices(std::vector<std::string>* paths) override;
  LSTATUS Open(const std::string& path, std::unique_ptr<Platform::Hid::Device>* device) override;

 private:
  std::vector<std::pair<std::string, std::shared_ptr<SimulatedDevice>>> devices_;
};

}  // namespace Vantrel::Testing
