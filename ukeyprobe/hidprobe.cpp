#include "ukeyprobe/hidprobe.h"

#include <algorithm>
#include <chrono>
#include <span>
#include <thread>

#include "ukeyprobe/reportframing.h"

namespace Vantrel::UKey {
namespace {

using Clock = std::chrono::steady_clock;
using Platform::Hid::Device;

constexpr uint16_t kFirstGenerationVendor = 0x096E;
constexpr uint16_t kFirstGenerationProduct = 0x0803;
constexpr uint8_t kStatusCommand[] = {0x80, 0xFC, 0x02, 0x00, 0x04};
constexpr uint32_t kFewestInputBuffers = 2;

class Deadline {
 public:
  explicit Deadline(uint32_t ms) : end_(Clock::now() + std::chrono::milliseconds(ms)) {}
  uint32_t RemainingMs() const {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end_ - Clock::now());
    return static_cast<uint32_t>(std::max<int64_t>(left.count(), 0));
  }
  bool Passed() const { return Clock::now() >= end_; }

 private:
  Clock::time_point end_;
};

void Pause(uint32_t ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

std::span<const uint8_t, kReportSize> ReportAt(const std::vector<uint8_t>& data, size_t index) {
  return std::span<const uint8_t, kReportSize>(data.data() + index * kReportSize, kReportSize);
}

// Asks for as many queued input reports as the driver grants, from `wanted`
// down to the fewest the handshake can work with.
bool ReserveInputBuffers(Device& device, uint32_t wanted) {
  for (uint32_t count = wanted; count >= kFewestInputBuffers; --count) {
    if (device.SetInputBufferCount(count) == ERROR_SUCCESS) return true;
  }
  return false;
}

}  // namespace

LSTATUS Transceive(Device& device, const std::vector<uint8_t>& command,
                   std::vector<uint8_t>* reply, const ProbeLimits& limits) {
  reply->clear();
  std::vector<Report> reports = FrameMessage(command);
  if (reports.empty()) return ERROR_INVALID_PARAMETER;

  // Stale input from an earlier exchange must not be taken for the reply.
  // The queue is not flushed again after sending: a quick device may already
  // have answered.
  device.FlushInput();
  for (const Report& report : reports) {
    LSTATUS written = device.WriteOutput(report.data(), report.size());
    if (written != ERROR_SUCCESS) return written;
  }

  ReplyAssembler assembler = ReplyAssembler::AnnouncedLength();
  std::vector<uint8_t> received(limits.readSize);
  Deadline deadline(limits.replyTimeoutMs);
  while (!deadline.Passed()) {
    size_t size = 0;
    LSTATUS status = device.ReadInput(received.data(), received.size(), deadline.RemainingMs(), &size);
    if (status == ERROR_TIMEOUT) return kTransferFailed;
    if (status != ERROR_SUCCESS) return status;

    // An empty report carries nothing; the reports after it in the same read
    // still count.
    bool carried = false;
    for (size_t i = 0; i < size / kReportSize; ++i) {
      switch (assembler.Add(ReportAt(received, i))) {
        case ReplyAssembler::Outcome::Refused:
          return kTransferFailed;
        case ReplyAssembler::Outcome::Complete:
          *reply = assembler.Reply();
          return ERROR_SUCCESS;
        case ReplyAssembler::Outcome::NeedMore:
          carried = true;
          break;
        case ReplyAssembler::Outcome::Empty:
          break;
      }
    }
    if (!carried) Pause(limits.emptyReportPauseMs);
  }
  return kTransferFailed;
}

int HidProbe::Probe(ProbeKind kind) {
  std::vector<std::string> paths;
  if (bus_.ListDevices(&paths) != ERROR_SUCCESS) return kProbeNoDeviceList;
  size_t count = std::min(paths.size(), limits_.maxInterfaces);
  for (size_t i = 0; i < count; ++i) {
    const std::string& path = paths[i];
    if (path.size() + 1 > limits_.maxDetailSize) break;
    bool found = kind == ProbeKind::FirstGeneration ? IsFirstGenerationKey(path)
                                                    : IsSecondGenerationKey(path);
    if (found) return kProbeFound;
  }
  return kProbeNotFound;
}

bool HidProbe::IsFirstGenerationKey(const std::string& path) {
  std::unique_ptr<Device> device;
  if (bus_.Open(path, &device) != ERROR_SUCCESS) return false;
  Platform::Hid::Attributes attributes;
  if (device->GetAttributes(&attributes) != ERROR_SUCCESS ||
      attributes.vendorId != kFirstGenerationVendor ||
      attributes.productId != kFirstGenerationProduct)
    return false;

  // From here on the device is one of the vendor's first-generation keys; a
  // status exchange that fails still counts it as present.
  for (const Report& report : FrameMessage(kStatusCommand)) {
    if (device->SetFeature(report.data(), report.size()) != ERROR_SUCCESS) return true;
  }
  device->FlushInput();
  std::vector<uint8_t> reply;
  if (!ReadStatusReply(*device, &reply)) return true;
  return reply.size() >= 2 && reply[0] == 0x00 && reply[1] == 0x81;
}

bool HidProbe::ReadStatusReply(Device& device, std::vector<uint8_t>* reply) {
  ReplyAssembler assembler = ReplyAssembler::FixedArea(limits_.statusReplyArea);
  Deadline deadline(limits_.replyTimeoutMs);
  Report report;
  while (!deadline.Passed()) {
    report.fill(0);
    if (device.GetFeature(report.data(), report.size()) != ERROR_SUCCESS) return false;
    switch (assembler.Add(report)) {
      case ReplyAssembler::Outcome::Complete:
        *reply = assembler.Reply();
        return true;
      case ReplyAssembler::Outcome::Empty:
        Pause(limits_.emptyReportPauseMs);
        break;
      case ReplyAssembler::Outcome::NeedMore:
      case ReplyAssembler::Outcome::Refused:
        break;
    }
  }
  return false;  // a device that never completes its reply is as one that cannot be read
}

bool HidProbe::IsSecondGenerationKey(const std::string& path) {
  // Without the vendor's values no device can prove itself; nothing is sent.
  if (!keys_.Complete()) return false;
  std::unique_ptr<Device> device;
  if (bus_.Open(path, &device) != ERROR_SUCCESS) return false;
  if (!ReserveInputBuffers(*device, limits_.inputBuffersWanted)) return false;
  auto exchange = [&](const std::vector<uint8_t>& command, std::vector<uint8_t>* reply) {
    return Transceive(*device, command, reply, limits_);
  };
  return AuthenticateDevice(keys_, exchange);
}

}  // namespace Vantrel::UKey
