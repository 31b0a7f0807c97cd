// Named mutexes, library loading and machine facts.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/library.h"
#include "platform/named_mutex.h"
#include "platform/sysinfo.h"
#include "platform/text.h"
#include "tests/support/sysroot.h"

namespace Vantrel::Platform {
namespace {

namespace fs = std::filesystem;

// Only one NamedMutex can hold a name at a time. A second Create fails with AlreadyExists until
// the first is released, and then Create succeeds again with Created.
TEST(NamedMutexTest, HeldOnceUntilReleased) {
  Testing::TempSysroot sysroot;
  NamedMutex::Status status;
  auto first = NamedMutex::Create(L"{Test-Mutex}", &status);
  ASSERT_TRUE(first);
  EXPECT_EQ(status, NamedMutex::Status::Created);

  EXPECT_FALSE(NamedMutex::Create(L"{Test-Mutex}", &status));
  EXPECT_EQ(status, NamedMutex::Status::AlreadyExists);
  // Another name is another mutex.
  EXPECT_TRUE(NamedMutex::Create(L"{Other-Mutex}", &status));

  // Destroying the owning object is what releases the name.
  first.reset();
  EXPECT_TRUE(NamedMutex::Create(L"{Test-Mutex}", &status));
  EXPECT_EQ(status, NamedMutex::Status::Created);
}

// Separators ("/" and "\\") and ".." in a mutex name must not place its lock file outside the
// runtime folder. Both the sysroot and its run folder are checked for an escaped file.
TEST(NamedMutexTest, NameWithSeparatorsStaysInTheRuntimeFolder) {
  Testing::TempSysroot sysroot;
  NamedMutex::Status status;
  auto mutex = NamedMutex::Create(L"../..\\escape", &status);
  ASSERT_TRUE(mutex);
  EXPECT_FALSE(fs::exists(sysroot.path() + "/escape.lock"));
  EXPECT_FALSE(fs::exists(sysroot.path() + "/run/escape.lock"));
}

// Copies the built test module into <sysroot>/sub and makes the sysroot the current folder, so a
// relative "sub/module.so" names a real file. TearDown restores the previous current folder, so
// later tests do not run inside a removed sysroot.
class LibraryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    previous_ = fs::current_path();
    fs::create_directories(sysroot_.path() + "/sub");
    fs::copy_file(TEST_MODULE_PATH, sysroot_.path() + "/sub/module.so");
    fs::current_path(sysroot_.path());
  }
  void TearDown() override { fs::current_path(previous_); }

  Testing::TempSysroot sysroot_;
  fs::path previous_;
};

// Symbol returns null for a name the module does not export. The marker is the exported int
// defined in the test module.
TEST_F(LibraryTest, AbsolutePathLoadsThatFile) {
  auto library = Library::Load(Text::FromUtf8(sysroot_.path() + "/sub/module.so"));
  ASSERT_TRUE(library);
  EXPECT_NE(library->Symbol("VantrelTestModuleMarker"), nullptr);
  EXPECT_EQ(library->Symbol("NoSuchSymbol"), nullptr);
}

TEST_F(LibraryTest, WindowsSeparatorsAreAccepted) {
  EXPECT_TRUE(Library::Load(Text::FromUtf8(sysroot_.path()) + L"\\sub\\module.so"));
}

// The copy really exists at sub/module.so below the current folder, so these failures show that
// relative paths are refused, not merely not found.
TEST_F(LibraryTest, RelativePathIsNeverTakenFromTheCurrentFolder) {
  EXPECT_FALSE(Library::Load(L"sub/module.so"));
  EXPECT_FALSE(Library::Load(L"sub\\module.so"));
  EXPECT_FALSE(Library::Load(L"/nonexistent/module.so"));
}

struct MachineCase {
  const char* name;
  const char* machine;
  uint16_t architecture;
};

class ArchitectureTest : public ::testing::TestWithParam<MachineCase> {};

// Maps the kernel's machine string to a Windows PROCESSOR_ARCHITECTURE code; an unrecognised name
// such as riscv64 gives PROCESSOR_ARCHITECTURE_UNKNOWN.
TEST_P(ArchitectureTest, MapsTheKernelsMachineName) {
  EXPECT_EQ(ArchitectureFromMachineName(GetParam().machine), GetParam().architecture);
}

INSTANTIATE_TEST_SUITE_P(
    Machines, ArchitectureTest,
    ::testing::Values(MachineCase{"X64", "x86_64", PROCESSOR_ARCHITECTURE_AMD64},
                      MachineCase{"Itanium", "ia64", PROCESSOR_ARCHITECTURE_IA64},
                      MachineCase{"X86", "i686", PROCESSOR_ARCHITECTURE_INTEL},
                      MachineCase{"Arm64", "aarch64", PROCESSOR_ARCHITECTURE_ARM64},
                      MachineCase{"Arm", "armv7l", PROCESSOR_ARCHITECTURE_ARM},
                      MachineCase{"Unknown", "riscv64", PROCESSOR_ARCHITECTURE_UNKNOWN}),
    [](const auto& info) { return std::string(info.param.name); });

// There is no file-system redirection to switch here, and both calls report 0.
TEST(SysInfoTest, NoRedirectionToSwitch) {
  EXPECT_EQ(DisableFileSystemRedirection(), 0);
  EXPECT_EQ(RevertFileSystemRedirection(), 0);
}

}  // namespace
}  // namespace Vantrel::Platform
