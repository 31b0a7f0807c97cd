// The USB walk over small sysfs trees of the test's own.
#include <gtest/gtest.h>

#include <filesystem>

#include "bankassist/system/usb_devices.h"
#include "tests/support/sysroot.h"

namespace Vantrel::System {
namespace {

namespace fs = std::filesystem;

// Builds /sys/devices/... folders as the kernel lays them out and the links
// of /sys/bus/usb/devices to them.
class SysfsTree {
 public:
  // A root hub "usb<bus>" with `ports` ports, under a controller folder.
  std::string AddRootHub(int bus, int ports, const std::string& controller = "0000:00:14.0") {
    // The hub folder sits under a PCI-style controller folder; for example, bus 1 with the default
    // controller gives "sys/devices/pci0000:00/0000:00:14.0/usb1".
    std::string hub = "sys/devices/pci0000:00/" + controller + "/usb" + std::to_string(bus);
    WriteDevice(hub, 0x1d6b, 0x0002, 9, ports);
    Link("usb" + std::to_string(bus), hub);
    return hub;
  }
  // A device on `port` of `hub`; a hub itself when `ports` > 0.
  std::string AddDevice(const std::string& hub, int port, uint16_t vendor, uint16_t product,
                        int ports = 0) {
    std::string device = hub + "/" + ChildName(hub, port);
    WriteDevice(device, vendor, product, ports > 0 ? 9 : 0, ports);
    // The link is named after the device folder, such as "1-3" or "1-3.2", so every device is
    // listed under sys/bus/usb/devices, not only the root hubs.
    Link(fs::path(device).filename().string(), device);
    return device;
  }
  // A device the kernel could not read the descriptor of.
  void AddFailedDevice(const std::string& hub, int port) {
    // Only the folder is made, with no idVendor, idProduct or class file; the walk reports such a
    // device as id 0.
    fs::create_directories(root / (hub + "/" + ChildName(hub, port)));
  }
  void Link(const std::string& name, const std::string& target) {
    fs::create_directories(root / "sys/bus/usb/devices");
    fs::path link = fs::path(root / "sys/bus/usb/devices") / name;
    // The old link is removed first so that Link can point an existing name at a new target;
    // create_symlink fails when the link already exists.
    fs::remove(link);
    // The link's folder is four levels below the sysroot, so "../../../.." climbs back to the root
    // and the relative target resolves inside the temporary tree.
    fs::create_symlink(fs::path("../../../..") / target, link);
  }

  Testing::TempSysroot root;

 private:
  // Children of a root hub take the bus number and a dash, and children of any other device take a
  // dot: port 3 of "usb1" is "1-3", and port 2 of "1-3" is "1-3.2".
  static std::string ChildName(const std::string& hub, int port) {
    std::string name = fs::path(hub).filename().string();
    if (name.rfind("usb", 0) == 0) return name.substr(3) + "-" + std::to_string(port);
    return name + "." + std::to_string(port);
  }
  void WriteDevice(const std::string& folder, uint16_t vendor, uint16_t product, int deviceClass,
                   int ports) {
    // Eight bytes hold the longest text written here: four hex digits, a newline and the
    // terminator.
    char hex[8];
    snprintf(hex, sizeof hex, "%04x\n", vendor);
    root.WriteFile(folder + "/idVendor", hex);
    snprintf(hex, sizeof hex, "%04x\n", product);
    root.WriteFile(folder + "/idProduct", hex);
    snprintf(hex, sizeof hex, "%02x\n", deviceClass);
    root.WriteFile(folder + "/bDeviceClass", hex);
    // Only folders written with class 9, which AddRootHub and AddDevice use for hubs, get a
    // maxchild file holding the port count.
    if (deviceClass == 9) root.WriteFile(folder + "/maxchild", std::to_string(ports) + "\n");
  }
};

TEST(UsbWalk, FindsDevicesOnRootPortsAndBehindExternalHubs) {
  SysfsTree tree;
  std::string root = tree.AddRootHub(1, 4);
  tree.AddDevice(root, 1, 0x046d, 0xc077);
  std::string hub = tree.AddDevice(root, 3, 0x05e3, 0x0610, 4);
  std::string inner = tree.AddDevice(hub, 2, 0x2109, 0x2812, 2);
  tree.AddDevice(inner, 2, 0x96a1, 0x0101);  // the token, two hubs down
  tree.AddDevice(hub, 4, 0x0781, 0x5567);

  // The ids come depth first by port, and each packs the vendor above the product: 0x046d and
  // 0xc077 give 0x046dc077.
  EXPECT_EQ(CollectUsbDeviceIds(),
            (std::vector<UsbDeviceId>{0x046dc077, 0x96a10101, 0x07815567}));
  // One match among the wanted ids is enough; 0x12345678 is not in the tree.
  EXPECT_TRUE(IsAnyUsbDeviceConnected({0x12345678, 0x96a10101}));
  EXPECT_FALSE(IsAnyUsbDeviceConnected({0x05e30610}));  // hubs are walked, not reported
}

TEST(UsbWalk, WalksEachControllerOnceWhateverNameLeadsToIt) {
  SysfsTree tree;
  std::string root = tree.AddRootHub(1, 2);
  tree.AddDevice(root, 2, 0x96a1, 0x0101);
  // usb7 leads to the same folder as usb1, and the walk is expected to go by the folder it
  // reaches, so the token under it appears once.
  tree.Link("usb7", root);  // a second name of the same root hub
  std::string second = tree.AddRootHub(2, 1, "0000:00:1d.0");
  tree.AddDevice(second, 1, 0x96a1, 0x0101);  // the same model on another controller

  // The two equal ids come from different controllers, so equal ids are kept and not merged.
  EXPECT_EQ(CollectUsbDeviceIds(), (std::vector<UsbDeviceId>{0x96a10101, 0x96a10101}));
}

TEST(UsbWalk, FailedPortStillCountsAndUnreadableHubIsSkipped) {
  SysfsTree tree;
  std::string root = tree.AddRootHub(1, 3);
  tree.AddFailedDevice(root, 1);
  std::string hub = tree.AddDevice(root, 2, 0x05e3, 0x0610, 2);
  // A hub without maxchild is neither reported nor walked.
  fs::remove(tree.root / (hub + "/maxchild"));  // a hub that cannot be asked
  tree.AddDevice(root, 3, 0x96a1, 0x0102);

  // The device without a descriptor on port 1 still yields an entry, id 0, ahead of the device on
  // port 3.
  EXPECT_EQ(CollectUsbDeviceIds(), (std::vector<UsbDeviceId>{0, 0x96a10102}));
  // Because a failed device reads as 0, a wanted list holding 0 matches it.
  EXPECT_TRUE(IsAnyUsbDeviceConnected({0}));
}

TEST(UsbWalk, NothingReadableGivesAnEmptyList) {
  // This sysroot holds no sys tree at all.
  Testing::TempSysroot root;
  EXPECT_TRUE(CollectUsbDeviceIds().empty());
  EXPECT_FALSE(IsAnyUsbDeviceConnected({0x96a10101}));
}

TEST(UsbWalk, EveryWalkStartsAfresh) {
  SysfsTree tree;
  std::string root = tree.AddRootHub(1, 1);
  std::string device = tree.AddDevice(root, 1, 0x96a1, 0x0101);
  EXPECT_EQ(CollectUsbDeviceIds().size(), 1u);
  fs::remove_all(tree.root / device);
  // The second walk reads the tree again, so nothing from the first walk is kept.
  EXPECT_TRUE(CollectUsbDeviceIds().empty());
}

// One text of the wanted-device list and the ids it should parse to.
struct ListCase {
  const char* name;
  const wchar_t* text;
  std::vector<UsbDeviceId> ids;
};

class DeviceList : public testing::TestWithParam<ListCase> {};

TEST_P(DeviceList, ReadsTheTokens) { EXPECT_EQ(ParseUsbDeviceList(GetParam().text), GetParam().ids); }

// The text is split at '|' and ','. An empty place gives nothing, while a place without digits
// gives 0. Numbers take C prefixes, so "0x10" is 16 and "014" is octal 12. Reading stops at the
// first unfit character, so "0x1fz9" gives 0x1f and "12ab" gives 12. Leading blanks and a sign are
// allowed, "-1" wraps to 0xFFFFFFFF, and a value beyond 32 bits is held at 0xFFFFFFFF. The lambda
// names each instance after its case.
INSTANTIATE_TEST_SUITE_P(
    Tokens, DeviceList,
    testing::Values(
        ListCase{"Empty", L"", {}},
        ListCase{"TwoHexWithBar", L"0x96a10101|0x96A10102", {0x96a10101, 0x96a10102}},
        ListCase{"MixedSeparatorsAndEmptyPlaces", L"|0x10,,12||014,", {0x10, 12, 014}},
        ListCase{"OnlySeparators", L"|,|", {}},
        ListCase{"NoDigitsGivesZero", L"abc|0x", {0, 0}},
        ListCase{"TrailingGarbageStops", L"0x1fz9|12ab", {0x1f, 12}},
        ListCase{"LeadingBlanksAndSign", L" +15| -1", {15, 0xFFFFFFFF}},
        ListCase{"HighVendorIdsKeepTheirValue", L"0x80870a2b", {0x80870a2b}},
        ListCase{"BeyondThirtyTwoBitsIsHeldToTheLimit", L"0x123456789", {0xFFFFFFFF}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace Vantrel::System
