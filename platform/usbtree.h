// The machine's USB tree as its host controllers and hubs describe it: the
// questions a walk asks a controller, a hub and a hub port. Controllers and
// hubs are named by opaque texts that only this facility reads.
//
// Threads: any.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Vantrel::Platform::Usb {

// Every name under which a host controller can be reached, in a stable
// order; one controller may appear under several names.
std::vector<std::string> HostControllerNames();
// The controller's identity, the same for all its names; empty when it
// cannot be read.
std::string ControllerKey(const std::string& controller);
// The name of the controller's root hub; empty when it has none.
std::string RootHubName(const std::string& controller);
// The number of ports of a hub; nothing when the hub cannot be read.
std::optional<int> HubPortCount(const std::string& hub);

// A hub port's connection, with Windows' connection status numbers.
inline constexpr uint32_t kNoDeviceConnected = 0;
inline constexpr uint32_t kDeviceConnected = 1;
inline constexpr uint32_t kDeviceFailedEnumeration = 2;
struct PortConnection {
  uint32_t status = kNoDeviceConnected;
  bool isHub = false;
  uint16_t vendorId = 0;   // 0 when the device did not say
  uint16_t productId = 0;
  std::string hubName;     // the attached hub, when isHub
};
// Nothing when the port cannot be asked (it does not exist).
std::optional<PortConnection> ReadPort(const std::string& hub, int port);

}  // namespace Vantrel::Platform::Usb
