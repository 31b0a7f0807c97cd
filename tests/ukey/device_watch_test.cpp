// Device notices: their reading, and the watcher that believes only the
// kernel.
#include <gtest/gtest.h>

#include <linux/netlink.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>

#include "bankassist/ukey/device_watcher.h"
#include "platform/mainloop.h"

namespace Vantrel {
namespace {

using Platform::DeviceChange;

// Builds a notice in the kernel's uevent layout: every line, the last one included, ends in a NUL.
// So {"a", "b"} gives "a\0b\0", and an empty list gives an empty string.
std::string Notice(std::initializer_list<std::string> lines) {
  std::string notice;
  for (const std::string& line : lines) notice += line + '\0';
  return notice;
}

// A USB device arrival whose PRODUCT line is read as vendor 0x96a1 and product 0x0101, as the
// Arrival case expects; the watcher test below sends these same bytes from a user socket.
const std::string kArrival = Notice({"add@/devices/pci0000:00/0000:00:14.0/usb1/1-2", "ACTION=add",
                                     "DEVPATH=/devices/pci0000:00/0000:00:14.0/usb1/1-2",
                                     "SUBSYSTEM=usb", "DEVTYPE=usb_device", "PRODUCT=96a1/101/100",
                                     "SEQNUM=4711"});

// One parse expectation; when isChange is false the id fields stay zero and are never compared.
struct NoticeCase {
  const char* name;
  std::string notice;
  bool isChange;
  uint32_t eventCode;
  uint16_t vendor;
  uint16_t product;
};

class DeviceNotice : public testing::TestWithParam<NoticeCase> {};

TEST_P(DeviceNotice, IsReadAsAUsbDeviceArrivingOrLeaving) {
  auto change = Platform::ParseDeviceNotice(GetParam().notice);
  ASSERT_EQ(change.has_value(), GetParam().isChange);
  // An absent change has no fields to compare, so the test ends here for every case that is not a
  // change.
  if (!change) return;
  EXPECT_EQ(change->eventCode, GetParam().eventCode);
  EXPECT_EQ(change->vendorId, GetParam().vendor);
  EXPECT_EQ(change->productId, GetParam().product);
}

// Only an add or remove of a usb_device with a header line yields a change; an interface, another
// subsystem, bind, a missing header and an empty buffer yield none. A PRODUCT that fails to parse
// still gives an arrival, with both ids zero. Each case name becomes the test name, so it must
// stay a valid identifier.
INSTANTIATE_TEST_SUITE_P(
    Notices, DeviceNotice,
    testing::Values(
        NoticeCase{"Arrival", kArrival, true, Platform::DBT_DEVICEARRIVAL, 0x96a1, 0x0101},
        NoticeCase{"Removal",
                   Notice({"remove@/devices/x/usb1/1-2", "ACTION=remove", "DEVPATH=/devices/x/usb1/1-2",
                           "SUBSYSTEM=usb", "DEVTYPE=usb_device", "PRODUCT=1d6b/2/606"}),
                   true, Platform::DBT_DEVICEREMOVECOMPLETE, 0x1d6b, 0x0002},
        NoticeCase{"InterfaceIsNotADevice",
                   Notice({"add@/devices/x/1-2:1.0", "ACTION=add", "SUBSYSTEM=usb",
                           "DEVTYPE=usb_interface"}),
                   false, 0, 0, 0},
        NoticeCase{"OtherSubsystem",
                   Notice({"add@/devices/virtual/net/tap0", "ACTION=add", "SUBSYSTEM=net"}), false,
                   0, 0, 0},
        NoticeCase{"Bind", Notice({"bind@/devices/x/usb1/1-2", "ACTION=bind", "SUBSYSTEM=usb",
                                   "DEVTYPE=usb_device"}),
                   false, 0, 0, 0},
        NoticeCase{"MalformedProductLeavesIdsZero",
                   Notice({"add@/d", "ACTION=add", "SUBSYSTEM=usb", "DEVTYPE=usb_device",
                           "PRODUCT=zz/12345/1"}),
                   true, Platform::DBT_DEVICEARRIVAL, 0, 0},
        NoticeCase{"NoHeader", Notice({"ACTION=add", "SUBSYSTEM=usb", "DEVTYPE=usb_device"}), false,
                   0, 0, 0},
        NoticeCase{"Empty", std::string(), false, 0, 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// Another process may send to the watcher's socket; only the kernel's
// notices (port 0) are believed.
TEST(DeviceWatcher, IgnoresNoticesThatDoNotComeFromTheKernel) {
  Platform::InitMainThread();
  int delivered = 0;
  // delivered counts calls to the second subscriber; it has to stay 0 for the notice from a user
  // socket to count as dropped.
  ASSERT_TRUE(AddDeviceChangeSubscriber(IgnoreDeviceChange));
  ASSERT_TRUE(AddDeviceChangeSubscriber([&](uint32_t, const DeviceChange&) { ++delivered; }));

  // The sender is never bound, so the kernel gives it a port of its own when it sends, which is
  // not the kernel's port 0.
  int sender = socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC, NETLINK_KOBJECT_UEVENT);
  ASSERT_GE(sender, 0);
  sockaddr_nl watcher{};
  watcher.nl_family = AF_NETLINK;
  watcher.nl_pid = static_cast<uint32_t>(getpid());  // the process's first socket of the kind
  sendto(sender, kArrival.data(), kArrival.size(), 0, reinterpret_cast<sockaddr*>(&watcher),
         sizeof watcher);
  close(sender);
  // Pending events are drained for 200 ms so that a notice accepted by mistake would have time to
  // reach the subscriber.
  auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(200);
  while (std::chrono::steady_clock::now() < until) Platform::DispatchPending();
  EXPECT_EQ(delivered, 0);
}

}  // namespace
}  // namespace Vantrel
