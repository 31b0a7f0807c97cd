#include "bankassist/system/usb_devices.h"

#include <algorithm>
#include <cwctype>
#include <limits>
#include <mutex>
#include <string>

#include "platform/usbtree.h"

namespace Vantrel::System {
namespace {

namespace Usb = Platform::Usb;

// The walk's state lives for the process, as the callers expect of it: the
// controllers already walked (one controller may be reachable by several
// names) and the devices met.
// A synchronous and an asynchronous page call may both ask: one walk at a
// time keeps the shared lists whole.
std::mutex g_walkLock;
std::vector<std::string> g_visitedControllers;
std::vector<UsbDeviceId> g_collected;

void WalkHub(const std::string& hub);

void WalkPorts(const std::string& hub, int count) {
  for (int port = 1; port <= count; ++port) {
    auto connection = Usb::ReadPort(hub, port);
    if (!connection) continue;
    if (connection->isHub) {
      WalkHub(connection->hubName);
    } else if (connection->status != Usb::kNoDeviceConnected) {
      // A device that failed enumeration still counts, with what it said.
      g_collected.push_back(UsbDeviceId{connection->vendorId} << 16 | connection->productId);
    }
  }
}

void WalkHub(const std::string& hub) {
  if (auto ports = Usb::HubPortCount(hub)) WalkPorts(hub, *ports);
}

void WalkController(const std::string& controller) {
  std::string key = Usb::ControllerKey(controller);
  if (key.empty() ||
      std::find(g_visitedControllers.begin(), g_visitedControllers.end(), key) !=
          g_visitedControllers.end())
    return;
  g_visitedControllers.push_back(key);
  std::string rootHub = Usb::RootHubName(controller);
  if (!rootHub.empty()) WalkHub(rootHub);
}

// One token as the C library reads a long with base 0, held to the range of
// an unsigned 32-bit identifier (vendor ids from 0x8000 up are real).
UsbDeviceId ReadToken(std::wstring_view token) {
  size_t at = 0;
  while (at < token.size() && std::iswspace(token[at])) ++at;
  bool negative = false;
  if (at < token.size() && (token[at] == L'+' || token[at] == L'-')) negative = token[at++] == L'-';
  int base = 10;
  if (at + 1 < token.size() && token[at] == L'0' && (token[at + 1] == L'x' || token[at + 1] == L'X') &&
      at + 2 < token.size() && std::iswxdigit(token[at + 2])) {
    base = 16;
    at += 2;
  } else if (at < token.size() && token[at] == L'0') {
    base = 8;
  }
  constexpr uint64_t kLimit = uint64_t{std::numeric_limits<uint32_t>::max()};
  uint64_t value = 0;
  for (; at < token.size(); ++at) {
    wchar_t c = token[at];
    int digit = c >= L'0' && c <= L'9'   ? c - L'0'
                : c >= L'a' && c <= L'f' ? c - L'a' + 10
                : c >= L'A' && c <= L'F' ? c - L'A' + 10
                                         : 99;
    if (digit >= base) break;
    value = std::min(kLimit + 1, value * base + digit);
  }
  if (negative) {
    // What a signed reading gives, seen as the unsigned identifier.
    uint64_t magnitude = std::min<uint64_t>(value, uint64_t{1} << 31);
    return static_cast<UsbDeviceId>(-static_cast<int64_t>(magnitude));
  }
  return static_cast<UsbDeviceId>(std::min(value, kLimit));
}

}  // namespace

std::vector<UsbDeviceId> CollectUsbDeviceIds() {
  std::lock_guard lock(g_walkLock);
  g_visitedControllers.clear();
  g_collected.clear();
  for (const std::string& controller : Usb::HostControllerNames()) WalkController(controller);
  return g_collected;
}

bool IsAnyUsbDeviceConnected(const std::vector<UsbDeviceId>& wanted) {
  std::vector<UsbDeviceId> present = CollectUsbDeviceIds();
  return std::any_of(wanted.begin(), wanted.end(), [&](UsbDeviceId id) {
    return std::find(present.begin(), present.end(), id) != present.end();
  });
}

std::vector<UsbDeviceId> ParseUsbDeviceList(std::wstring_view text) {
  std::vector<UsbDeviceId> ids;
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find_first_of(L"|,", start);
    if (end == std::wstring_view::npos) end = text.size();
    if (end > start) ids.push_back(ReadToken(text.substr(start, end - start)));
    start = end + 1;
  }
  return ids;
}

}  // namespace Vantrel::System
