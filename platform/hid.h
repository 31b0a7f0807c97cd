// HID devices: the list of present devices and raw report I/O on one of them.
// Reports are handled as Windows hands them out: the first byte is the report
// id (0 for devices without numbered reports), the report data follows.
//
// Bus and Device are interfaces so that callers can be run against a device
// of their own (a simulated token in tests); SystemBus() is the machine's.
//
// Threads: any; one Device object is used from one thread at a time.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/winerror.h"

namespace Vantrel::Platform::Hid {

struct Attributes {
  uint16_t vendorId = 0;
  uint16_t productId = 0;
};

class Device {
 public:
  virtual ~Device() = default;

  virtual LSTATUS GetAttributes(Attributes* attributes) = 0;
  // Feature reports; `report[0]` is the report id. GetFeature fills `report`
  // (size bytes) with the device's feature report of that id.
  virtual LSTATUS SetFeature(const uint8_t* report, size_t size) = 0;
  virtual LSTATUS GetFeature(uint8_t* report, size_t size) = 0;
  // Drops the input reports the device sent and nobody has read yet.
  virtual LSTATUS FlushInput() = 0;
  // Asks the driver to keep `count` input reports queued; ERROR_INVALID_PARAMETER
  // when it cannot keep that many.
  virtual LSTATUS SetInputBufferCount(uint32_t count) = 0;
  // Sends one output report.
  virtual LSTATUS WriteOutput(const uint8_t* report, size_t size) = 0;
  // Waits at most `timeoutMs` for input reports and stores those that have
  // arrived, one after another, each with its report id first; `*received`
  // is the number of bytes stored. ERROR_TIMEOUT when nothing arrived.
  virtual LSTATUS ReadInput(uint8_t* buffer, size_t capacity, uint32_t timeoutMs,
                            size_t* received) = 0;
};

class Bus {
 public:
  virtual ~Bus() = default;
  // The device paths of the present HID devices in a stable order. An empty
  // list with ERROR_SUCCESS when there are none; an error when the list
  // cannot be had.
  virtual LSTATUS ListDevices(std::vector<std::string>* paths) = 0;
  // Opens a device for reading and writing, shared with other users.
  virtual LSTATUS Open(const std::string& path, std::unique_ptr<Device>* device) = 0;
};

// The machine's HID devices (hidraw on Linux, relocated under VANTREL_SYSROOT).
Bus& SystemBus();

}  // namespace Vantrel::Platform::Hid
