// Notices of devices being plugged in and pulled out, delivered on the main
// thread by its event loop (platform/mainloop.h).
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace Vantrel::Platform {

// Event codes as Windows numbers its device-change events.
inline constexpr uint32_t DBT_DEVICEARRIVAL = 0x8000;
inline constexpr uint32_t DBT_DEVICEREMOVECOMPLETE = 0x8004;

// One USB device arriving or leaving.
struct DeviceChange {
  uint32_t eventCode = 0;
  std::string devicePath;  // the system's name of the device
  uint16_t vendorId = 0;   // 0 when the notice did not say
  uint16_t productId = 0;
};

// Reads one kernel device notice ("ACTION@DEVPATH\0KEY=value\0..."): a USB
// device added or removed; nothing for any other notice. Threads: any.
std::optional<DeviceChange> ParseDeviceNotice(std::string_view notice);

class DeviceWatch {
 public:
  using Handler = std::function<void(const DeviceChange& change)>;
  // Starts listening; `handler` runs on the main thread for every USB device
  // arriving or leaving. Null when the system's notices cannot be had.
  // Threads: main thread only, as is the destruction.
  static std::unique_ptr<DeviceWatch> Start(Handler handler);
  virtual ~DeviceWatch() = default;
};

}  // namespace Vantrel::Platform
