// Finds the bank's keys among the HID devices: a first-generation key by its
// vendor and product id and a status command over feature reports, a
// second-generation key by the challenge handshake over output and input
// reports.
//
// Threads: one probe object is used from one thread at a time.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/hid.h"
#include "ukeyprobe/handshake.h"

namespace Vantrel::UKey {

enum class ProbeKind { FirstGeneration = 1, SecondGeneration = 2 };

// Probe results.
inline constexpr int kProbeFound = 0;
inline constexpr int kProbeNoDeviceList = 1;
inline constexpr int kProbeNotFound = 6;

// Transfer error: a malformed reply or no reply in time.
inline constexpr LSTATUS kTransferFailed = 48;

struct ProbeLimits {
  size_t maxInterfaces = 128;
  size_t maxDetailSize = 4096;       // a longer device path ends the scan
  size_t statusReplyArea = 80;       // first-generation reply
  size_t readSize = 13000;           // bytes asked of one read
  uint32_t replyTimeoutMs = 30000;   // a reply is awaited at most this long
  uint32_t emptyReportPauseMs = 1;   // pause before reading again after an empty report
  uint32_t inputBuffersWanted = 200; // lowered one by one down to 2
};

// Sends `command` to the device and reads its reply. ERROR_SUCCESS with the
// reply, or an error with `reply` empty: the device's own error for a failed
// write or read, kTransferFailed for a malformed reply or none in time.
LSTATUS Transceive(Platform::Hid::Device& device, const std::vector<uint8_t>& command,
                   std::vector<uint8_t>* reply, const ProbeLimits& limits = {});

class HidProbe {
 public:
  HidProbe(Platform::Hid::Bus& bus, const HandshakeKeys& keys, ProbeLimits limits = {})
      : bus_(bus), keys_(keys), limits_(limits) {}

  // kProbeFound when a device of that kind answered, kProbeNotFound when none
  // did (also with no HID device at all), kProbeNoDeviceList when the device
  // list cannot be had.
  int Probe(ProbeKind kind);

  // One device; true when it is a key of that kind.
  bool IsFirstGenerationKey(const std::string& path);
  bool IsSecondGenerationKey(const std::string& path);

 private:
  bool ReadStatusReply(Platform::Hid::Device& device, std::vector<uint8_t>* reply);

  Platform::Hid::Bus& bus_;
  const HandshakeKeys& keys_;
  ProbeLimits limits_;
};

}  // namespace Vantrel::UKey
