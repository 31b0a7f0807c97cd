// Shared by the tests that run the library against the substitute modules:
// a private sysroot, the modules' configuration and call logs in it, and the
// module set CTest chose for this run.
#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "platform/library.h"
#include "platform/text.h"
#include "tests/support/sysroot.h"

namespace Vantrel::Testing {

inline constexpr int32_t kNoModule = 0x80001, kNoToken = 0x80002, kSeveralTokens = 0x80003,
                          kCallFailed = 0x80004, kNoCertificate = 0x80007;

inline constexpr char kGen2Module[] = "KRVBTS4100P11.DLL";
inline constexpr char kGen1Module[] = "KRVXNCSP11.dll";

// Skips the test unless CTest pointed the library search at the module set
// `set` (a folder modules/<set> of this build).
#define REQUIRE_MODULE_SET(set)                                                      \
  do {                                                                               \
    const char* search = std::getenv("LD_LIBRARY_PATH");                             \
    if (!search || !std::string(search).ends_with(std::string("/modules/") + (set))) \
      GTEST_SKIP() << "needs the module set \"" << (set) << "\"; run through ctest"; \
  } while (0)

class TokenFixture {
 public:
  void Configure(const char* module, const nlohmann::json& config) {
    root.WriteFile(std::string("tokens/") + module + ".json", config.dump());
  }
  std::string Calls(const char* module) {
    return root.ReadFile(std::string("tokens/") + module + ".log");
  }
  static nlohmann::json OneToken(const std::string& serial, nlohmann::json extra = nlohmann::json::object()) {
    nlohmann::json token = {{"slot", 7}, {"label", "Lanchuan Key"}, {"description", "USB Key Slot"},
                            {"serial", serial}};
    token.update(extra);
    return {{"tokens", {token}}};
  }

  TempSysroot root;
};

// libukeyprobe.so loaded as the main program loads it, its exports bound.
class TokenLibrary : public TokenFixture {
 public:
  // The library stays loaded for the rest of the process, as in the main
  // program: it keeps process-wide state that is never torn down.
  void Load() {
    static Platform::Library* library =
        Platform::Library::Load(Text::FromUtf8(UKEYPROBE_LIBRARY_PATH)).release();
    library_ = library;
    ASSERT_TRUE(library_) << UKEYPROBE_LIBRARY_PATH;
    Bind(checkState, "CheckUKeyState");
    Bind(checkLock, "CheckUKeyLockState");
    Bind(checkCertVal, "CheckCertVal");
    Bind(checkCertReg, "CheckCertReg");
    Bind(getSerial, "GetUkeySN");
  }

  // GetUkeySN into a 20-byte buffer as the main program passes it; bytes past
  // the 17 the library may write must stay untouched.
  int32_t Serial(int32_t* keyType, std::string* serial) {
    char buffer[20];
    std::memset(buffer, '#', sizeof buffer);
    *keyType = -1;
    int32_t result = getSerial(keyType, buffer);
    for (size_t i = 17; i < sizeof buffer; ++i) EXPECT_EQ(buffer[i], '#') << "byte " << i << " written";
    *serial = result == 0 ? std::string(buffer, strnlen(buffer, 17)) : std::string();
    if (result == 0) {
      EXPECT_LT(serial->size(), 17u) << "serial not terminated within 17 bytes";
    }
    return result;
  }

  int32_t (*checkState)() = nullptr;
  int32_t (*checkLock)() = nullptr;
  int32_t (*checkCertVal)() = nullptr;
  int32_t (*checkCertReg)() = nullptr;
  int32_t (*getSerial)(int32_t*, char*) = nullptr;

 private:
  template <typename Fn>
  void Bind(Fn& function, const char* name) {
    function = reinterpret_cast<Fn>(library_->Symbol(name));
    ASSERT_NE(function, nullptr) << name;
  }
  Platform::Library* library_ = nullptr;
};

// A test that runs the library with the module set `set` in the search path.
class ModuleSetTest : public ::testing::Test, public TokenLibrary {
 protected:
  explicit ModuleSetTest(const char* set) : set_(set) {}
  void SetUp() override {
    REQUIRE_MODULE_SET(set_);
    Load();
  }

 private:
  const char* set_;
};

}  // namespace Vantrel::Testing
