// Linux backend of platform/usbtree.h: may use sysfs (through the standard
// file-system library) only.
//
// A controller is one root hub "usbN" under /sys/bus/usb/devices; its
// identity is the device folder the entry leads to. Devices on the ports of
// a hub are its child folders: "N-P" below a root hub, "<hub>.P" below any
// other. A device folder whose descriptor fields cannot be read is a device
// that failed enumeration.
#include "platform/usbtree.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "platform/paths.h"

namespace Vantrel::Platform::Usb {
namespace fs = std::filesystem;
namespace {

std::optional<std::string> ReadAttribute(const fs::path& device, const char* name) {
  std::ifstream in(device / name);
  std::string value;
  if (!in || !std::getline(in, value)) return std::nullopt;
  return value;
}

std::optional<unsigned long> ReadNumber(const fs::path& device, const char* name, int base) {
  auto text = ReadAttribute(device, name);
  if (!text || text->empty()) return std::nullopt;
  char* end = nullptr;
  unsigned long value = std::strtoul(text->c_str(), &end, base);
  if (end == text->c_str()) return std::nullopt;
  return value;
}

// The bus number of a root hub entry "usbN", or -1.
int RootHubBus(const std::string& name) {
  if (name.size() < 4 || name.compare(0, 3, "usb") != 0) return -1;
  if (!std::all_of(name.begin() + 3, name.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return -1;
  return std::atoi(name.c_str() + 3);
}

std::string ChildName(const std::string& hubFolderName, int port) {
  int bus = RootHubBus(hubFolderName);
  if (bus >= 0) return std::to_string(bus) + "-" + std::to_string(port);
  return hubFolderName + "." + std::to_string(port);
}

}  // namespace

std::vector<std::string> HostControllerNames() {
  std::vector<std::pair<int, std::string>> found;
  std::error_code error;
  for (fs::directory_iterator it(Paths::SystemPath("/sys/bus/usb/devices"), error), end;
       !error && it != end; it.increment(error)) {
    int bus = RootHubBus(it->path().filename().string());
    if (bus >= 0) found.emplace_back(bus, it->path().string());
  }
  std::sort(found.begin(), found.end());
  std::vector<std::string> names;
  for (auto& entry : found) names.push_back(std::move(entry.second));
  return names;
}

std::string ControllerKey(const std::string& controller) {
  std::error_code error;
  fs::path canonical = fs::canonical(controller, error);
  return error ? std::string() : canonical.string();
}

std::string RootHubName(const std::string& controller) { return ControllerKey(controller); }

std::optional<int> HubPortCount(const std::string& hub) {
  auto count = ReadNumber(hub, "maxchild", 10);
  if (!count || *count > 255) return std::nullopt;
  return static_cast<int>(*count);
}

std::optional<PortConnection> ReadPort(const std::string& hub, int port) {
  std::error_code error;
  if (!fs::is_directory(hub, error)) return std::nullopt;
  fs::path device = fs::path(hub) / ChildName(fs::path(hub).filename().string(), port);
  PortConnection connection;
  if (!fs::is_directory(device, error)) return connection;
  auto vendor = ReadNumber(device, "idVendor", 16);
  auto product = ReadNumber(device, "idProduct", 16);
  connection.status = vendor && product ? kDeviceConnected : kDeviceFailedEnumeration;
  connection.vendorId = static_cast<uint16_t>(vendor.value_or(0));
  connection.productId = static_cast<uint16_t>(product.value_or(0));
  auto deviceClass = ReadNumber(device, "bDeviceClass", 16);
  connection.isHub = deviceClass == 9ul;
  if (connection.isHub) connection.hubName = device.string();
  return connection;
}

}  // namespace Vantrel::Platform::Usb
