// The reading of device notices, shared by every backend.
#include "platform/devicewatch.h"

#include <cstdlib>
#include <map>

namespace Vantrel::Platform {

std::optional<DeviceChange> ParseDeviceNotice(std::string_view notice) {
  std::map<std::string_view, std::string_view> fields;
  bool header = true;
  // The notice is NUL-separated lines: the first must contain '@' or nothing is returned, later
  // ones are KEY=value, lines without '=' are skipped, and a repeated key keeps its last value.
  while (!notice.empty()) {
    size_t end = notice.find('\0');
    std::string_view line = notice.substr(0, end);
    notice = end == std::string_view::npos ? std::string_view() : notice.substr(end + 1);
    if (header) {  // "action@devpath"
      header = false;
      if (line.find('@') == std::string_view::npos) return std::nullopt;
      continue;
    }
    size_t equals = line.find('=');
    if (equals != std::string_view::npos) fields[line.substr(0, equals)] = line.substr(equals + 1);
  }
  // An empty notice leaves header true; lookups of absent keys read as empty, so a notice without
  // SUBSYSTEM or ACTION is refused.
  if (header || fields["SUBSYSTEM"] != "usb" || fields["DEVTYPE"] != "usb_device") return std::nullopt;
  DeviceChange change;
  if (fields["ACTION"] == "add") change.eventCode = DBT_DEVICEARRIVAL;
  else if (fields["ACTION"] == "remove") change.eventCode = DBT_DEVICEREMOVECOMPLETE;
  else return std::nullopt;
  change.devicePath = std::string(fields["DEVPATH"]);
  // PRODUCT is "vendor/product/release" in hexadecimal.
  std::string product(fields["PRODUCT"]);
  char* end = nullptr;
  // "1a2b/3c4d/100" gives vendor 0x1a2b and product 0x3c4d; a missing or malformed field, or
  // either value above 0xFFFF, leaves both at 0.
  unsigned long vendor = std::strtoul(product.c_str(), &end, 16);
  if (end != product.c_str() && *end == '/') {
    const char* productStart = end + 1;
    unsigned long productId = std::strtoul(productStart, &end, 16);
    if (end != productStart && vendor <= 0xFFFF && productId <= 0xFFFF) {
      change.vendorId = static_cast<uint16_t>(vendor);
      change.productId = static_cast<uint16_t>(productId);
    }
  }
  return change;
}

}  // namespace Vantrel::Platform
