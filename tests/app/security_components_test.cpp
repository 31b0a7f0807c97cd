// The optional security components: loaded from the common program files
// folder when present there, skipped silently when absent, never taken from
// the current folder.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "bankassist/app/security_components.h"
#include "platform/text.h"
#include "tests/support/sysroot.h"

namespace Vantrel {
namespace {

namespace fs = std::filesystem;

// Each test points CommonProgramFiles at a folder of its own under the temporary sysroot. SetUp
// records the variable's old value and the working directory, and TearDown puts both back, so a
// test that unsets the variable or changes folder leaves the rest of the process as it found it.
class SecurityComponentsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (const char* old = std::getenv("CommonProgramFiles")) saved_ = old;
    previous_ = fs::current_path();
    common_ = sysroot_.path() + "/common";
    fs::create_directories(common_);
  }
  void TearDown() override {
    fs::current_path(previous_);
    if (saved_)
      setenv("CommonProgramFiles", saved_->c_str(), 1);
    else
      unsetenv("CommonProgramFiles");
  }
  // Copies the test component library to the given path. A relative path is resolved against the
  // current working directory, which the last test moves into the sysroot. The parent folders are
  // created first because copy_file needs the target folder to exist.
  void Install(const std::string& relative) {
    fs::path folder = fs::path(relative).parent_path();
    if (!folder.empty()) fs::create_directories(folder);
    fs::copy_file(TEST_COMPONENT_PATH, relative);
  }
  // Keeps only each loaded component's path, so a test can compare both the order and the exact
  // form of the paths.
  std::vector<std::wstring> LoadedPaths() {
    std::vector<std::wstring> paths;
    for (const auto& component : LoadSecurityComponents()) paths.push_back(component.path);
    return paths;
  }

  Testing::TempSysroot sysroot_;
  std::string common_;
  std::optional<std::string> saved_;
  fs::path previous_;
};

TEST_F(SecurityComponentsTest, NoneInstalledLoadsNothing) {
  setenv("CommonProgramFiles", common_.c_str(), 1);
  EXPECT_TRUE(LoadedPaths().empty());
}

TEST_F(SecurityComponentsTest, BothLoadedFromTheCommonFolder) {
  setenv("CommonProgramFiles", common_.c_str(), 1);
  Install(common_ + "/Vantrel/Assistant/screenveil.dll");
  Install(common_ + "/Vantrel/Scanward/scanward.dll");
  // Install used forward slashes, but the expected paths join the common folder to
  // backslash-separated parts, in Assistant-then-Scanward order.
  EXPECT_EQ(LoadedPaths(),
            (std::vector<std::wstring>{
                Text::FromUtf8(common_) + L"\\Vantrel\\Assistant\\screenveil.dll",
                Text::FromUtf8(common_) + L"\\Vantrel\\Scanward\\scanward.dll"}));
}

TEST_F(SecurityComponentsTest, OneMissingIsSkipped) {
  setenv("CommonProgramFiles", common_.c_str(), 1);
  Install(common_ + "/Vantrel/Scanward/scanward.dll");
  EXPECT_EQ(LoadedPaths().size(), 1u);
}

// With the variable unset, none of three copies is loaded: one at the literal
// "%CommonProgramFiles%" path, one in a relative folder, and one bare in the current folder.
TEST_F(SecurityComponentsTest, NeverTakenFromTheCurrentFolder) {
  unsetenv("CommonProgramFiles");
  fs::current_path(sysroot_.path());
  Install("%CommonProgramFiles%/Vantrel/Assistant/screenveil.dll");
  Install("Scanward/scanward.dll");
  Install("screenveil.dll");
  EXPECT_TRUE(LoadedPaths().empty());
}

}  // namespace
}  // namespace Vantrel
