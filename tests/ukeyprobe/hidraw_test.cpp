// The hidraw backend of the HID facility, on device nodes under a private
// sysroot: the device list, opening, and report I/O through a FIFO that
// stands in for a device node (what is written comes back as input).
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/hid.h"
#include "tests/support/sysroot.h"

namespace Vantrel::Platform::Hid {
namespace {

// Each test gets its own TempSysroot. SystemBus() finds sysfs entries and device nodes under it,
// as the expected paths built with root / show.
class Hidraw : public ::testing::Test {
 protected:
  // Creates sys/class/hidraw/<name>/uevent, which is enough for the name to appear in the class
  // folder.
  void AddClassEntry(const std::string& name) { root.WriteFile("sys/class/hidraw/" + name + "/uevent", ""); }
  Testing::TempSysroot root;
};

// With no class folder, ListDevices still succeeds and clears whatever paths held before.
TEST_F(Hidraw, NoDriverFolderMeansNoDevices) {
  std::vector<std::string> paths{"stale"};
  EXPECT_EQ(SystemBus().ListDevices(&paths), ERROR_SUCCESS);
  EXPECT_TRUE(paths.empty());
}

TEST_F(Hidraw, DevicesListedInNumberOrder) {
  // Only hidrawN names are listed, sorted by N as a number (0, 2, 10) rather than as text; "other"
  // is dropped.
  for (const char* name : {"hidraw10", "hidraw2", "hidraw0", "other"}) AddClassEntry(name);
  std::vector<std::string> paths;
  ASSERT_EQ(SystemBus().ListDevices(&paths), ERROR_SUCCESS);
  EXPECT_EQ(paths, (std::vector<std::string>{root / "dev/hidraw0", root / "dev/hidraw2", root / "dev/hidraw10"}));
}

TEST_F(Hidraw, MissingNodeDoesNotOpen) {
  std::unique_ptr<Device> device;
  // Open fails with ERROR_FILE_NOT_FOUND and leaves the device pointer null.
  EXPECT_EQ(SystemBus().Open(root / "dev/hidraw0", &device), ERROR_FILE_NOT_FOUND);
  EXPECT_FALSE(device);
}

TEST_F(Hidraw, NodeThatIsNoHidDeviceHasNoAttributes) {
  // A plain empty file opens successfully, so Open alone does not tell a HID node from any other
  // file; the attribute and feature calls are the ones that fail.
  root.WriteFile("dev/hidraw0", "");
  std::unique_ptr<Device> device;
  ASSERT_EQ(SystemBus().Open(root / "dev/hidraw0", &device), ERROR_SUCCESS);
  Attributes attributes;
  EXPECT_NE(device->GetAttributes(&attributes), ERROR_SUCCESS);
  uint8_t report[65] = {};
  EXPECT_NE(device->SetFeature(report, sizeof report), ERROR_SUCCESS);
  EXPECT_NE(device->GetFeature(report, sizeof report), ERROR_SUCCESS);
}

class HidrawLoopback : public Hidraw {
 protected:
  // A FIFO at dev/hidraw0 hands written output back as readable input. dev/.keep is written first
  // so the dev folder exists before mkfifo runs.
  void SetUp() override {
    std::string node = root / "dev/hidraw0";
    root.WriteFile("dev/.keep", "");
    // The path is single-quoted for the shell.
    ASSERT_EQ(std::system(("mkfifo '" + node + "'").c_str()), 0);
    ASSERT_EQ(SystemBus().Open(node, &device), ERROR_SUCCESS);
  }
  std::unique_ptr<Device> device;
};

TEST_F(HidrawLoopback, ReadTimesOutWhenNothingArrives) {
  uint8_t buffer[130];
  // Starts at 99 to show that a timeout still resets received to 0.
  size_t received = 99;
  EXPECT_EQ(device->ReadInput(buffer, sizeof buffer, 20, &received), ERROR_TIMEOUT);
  EXPECT_EQ(received, 0u);
}

// The three bytes written come back with report id 0 in front, four bytes in all.
TEST_F(HidrawLoopback, InputComesWithTheReportIdInFront) {
  const uint8_t sent[] = {0x11, 0x22, 0x33};
  ASSERT_EQ(device->WriteOutput(sent, sizeof sent), ERROR_SUCCESS);
  uint8_t buffer[130] = {};
  size_t received = 0;
  ASSERT_EQ(device->ReadInput(buffer, sizeof buffer, 1000, &received), ERROR_SUCCESS);
  EXPECT_EQ(std::vector<uint8_t>(buffer, buffer + received), (std::vector<uint8_t>{0x00, 0x11, 0x22, 0x33}));
}

// The 6 bytes come back as 7 with the id in front. A 4-byte buffer gets ERROR_INSUFFICIENT_BUFFER,
// and the report stays queued for the next, larger read.
TEST_F(HidrawLoopback, InputThatDoesNotFitWaitsForTheNextRead) {
  const uint8_t sent[] = {1, 2, 3, 4, 5, 6};
  ASSERT_EQ(device->WriteOutput(sent, sizeof sent), ERROR_SUCCESS);
  uint8_t small[4];
  size_t received = 0;
  EXPECT_EQ(device->ReadInput(small, sizeof small, 1000, &received), ERROR_INSUFFICIENT_BUFFER);
  EXPECT_EQ(received, 0u);
  uint8_t buffer[16];
  ASSERT_EQ(device->ReadInput(buffer, sizeof buffer, 1000, &received), ERROR_SUCCESS);
  EXPECT_EQ(received, 7u);
}

TEST_F(HidrawLoopback, FlushDropsWaitingInput) {
  const uint8_t sent[] = {9, 9};
  ASSERT_EQ(device->WriteOutput(sent, sizeof sent), ERROR_SUCCESS);
  EXPECT_EQ(device->FlushInput(), ERROR_SUCCESS);
  uint8_t buffer[16];
  size_t received = 0;
  EXPECT_EQ(device->ReadInput(buffer, sizeof buffer, 20, &received), ERROR_TIMEOUT);
}

// Counts above 64 are refused; 64 and 2 are accepted.
TEST_F(HidrawLoopback, InputQueueHoldsAtMost64Reports) {
  EXPECT_EQ(device->SetInputBufferCount(200), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(device->SetInputBufferCount(65), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(device->SetInputBufferCount(64), ERROR_SUCCESS);
  EXPECT_EQ(device->SetInputBufferCount(2), ERROR_SUCCESS);
}

}  // namespace
}  // namespace Vantrel::Platform::Hid
