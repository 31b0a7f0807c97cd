// System paths move under VANTREL_SYSROOT; the path helpers split paths as
// the shell does.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/paths.h"
#include "tests/support/sysroot.h"

namespace Vantrel::Paths {
namespace {

// With the temporary sysroot in place, each system location, including the user's home, its data,
// cache and config folders and the runtime folder, is the same path moved under the sysroot.
TEST(PathsTest, EverySystemLocationMovesUnderTheSysroot) {
  Testing::TempSysroot sysroot;
  EXPECT_EQ(SysRoot(), sysroot.path());
  EXPECT_EQ(SystemPath("/etc/hosts"), sysroot / "etc/hosts");
  EXPECT_EQ(UserHome(), sysroot / "home/user");
  EXPECT_EQ(UserDataDir(), sysroot / "home/user/.local/share");
  EXPECT_EQ(UserCacheDir(), sysroot / "home/user/.cache");
  EXPECT_EQ(UserConfigDir(), sysroot / "home/user/.config");
  EXPECT_EQ(UserRuntimeDir(), sysroot / "run/user");
}

// Sets VANTREL_SYSROOT by hand with two extra trailing slashes; SystemPath must still join it as
// if they were absent.
TEST(PathsTest, ATrailingSlashOnTheSysrootIsIgnored) {
  Testing::TempSysroot sysroot;
  setenv("VANTREL_SYSROOT", (sysroot.path() + "//").c_str(), 1);
  EXPECT_EQ(SystemPath("/dev"), sysroot / "dev");
}

struct SplitCase {
  const char* label;
  const char* path;
  const char* dir;
  const char* base;
};

class PathSplitTest : public ::testing::TestWithParam<SplitCase> {};

TEST_P(PathSplitTest, GivesFolderAndLastComponent) {
  EXPECT_EQ(DirName(GetParam().path), GetParam().dir);
  EXPECT_EQ(BaseName(GetParam().path), GetParam().base);
}

// Splits like dirname and basename. A trailing slash is dropped before splitting, a bare name has
// "." as its folder, and "/" is both its own folder and its own last component.
INSTANTIATE_TEST_SUITE_P(Paths, PathSplitTest,
                         ::testing::Values(SplitCase{"Absolute", "/usr/bin/bankassist", "/usr/bin", "bankassist"},
                                           SplitCase{"TopLevel", "/bankassist", "/", "bankassist"},
                                           SplitCase{"Relative", "bankassist", ".", "bankassist"},
                                           SplitCase{"TrailingSlash", "/var/lib/", "/var", "lib"},
                                           SplitCase{"Root", "/", "/", "/"}),
                         [](const auto& info) { return std::string(info.param.label); });

// MakeDirs creates missing parents and succeeds again when the folder already exists. It fails
// when a plain file stands where a folder is needed.
TEST(PathsTest, MakeDirsCreatesParentsAndRefusesAFileInTheWay) {
  Testing::TempSysroot sysroot;
  EXPECT_TRUE(MakeDirs(sysroot / "a/b/c"));
  EXPECT_TRUE(std::filesystem::is_directory(sysroot / "a/b/c"));
  EXPECT_TRUE(MakeDirs(sysroot / "a/b/c"));
  sysroot.WriteFile("file", "x");
  EXPECT_FALSE(MakeDirs(sysroot / "file/sub"));
}

// The expected name is the test binary's own, so this check follows the name the tests are built
// under.
TEST(PathsTest, ExecutablePathIsThisTestProgram) {
  EXPECT_EQ(BaseName(ExecutablePath()), "registry_tests");
}

}  // namespace
}  // namespace Vantrel::Paths
