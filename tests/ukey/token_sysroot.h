// A sysroot whose substitute PKCS#11 modules (tests/ukeyprobe/substitute)
// answer with the keys a test writes; CTest points the token library's
// module search at them.
#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string>

#include "tests/support/sysroot.h"

namespace Vantrel::Testing {

inline constexpr char kGen2Module[] = "KRVBTS4100P11.DLL";
inline constexpr char kGen1Module[] = "KRVXNCSP11.dll";

class TokenSysroot {
 public:
  // The modules are reachable only when LD_LIBRARY_PATH ends in "/modules/standard"; otherwise
  // tests using the macro below skip.
  static bool ModulesAvailable() {
    const char* search = std::getenv("LD_LIBRARY_PATH");
    return search && std::string(search).ends_with("/modules/standard");
  }
  void Configure(const char* module, const nlohmann::json& config) {
    // The configuration goes to tokens/<module>.json under the temporary root, e.g.
    // tokens/KRVBTS4100P11.DLL.json.
    root.WriteFile(std::string("tokens/") + module + ".json", config.dump());
  }
  static nlohmann::json OneToken(const std::string& serial,
                                 nlohmann::json extra = nlohmann::json::object()) {
    nlohmann::json token = {{"slot", 7}, {"label", "Lanchuan Key"}, {"serial", serial}};
    // update replaces keys that extra shares with the token, so extra can override serial or slot
    // as well as add fields.
    token.update(extra);
    return {{"tokens", {token}}};
  }
  static nlohmann::json TwoKeys() {
    return {{"tokens", {{{"slot", 1}, {"serial", "A1"}}, {{"slot", 2}, {"serial", "B2"}}}}};
  }
  TempSysroot root;
};

// Skips the calling test unless the substitute modules can be found.
#define REQUIRE_SUBSTITUTE_MODULES() \
  if (!::Vantrel::Testing::TokenSysroot::ModulesAvailable()) GTEST_SKIP() << "run through ctest (substitute modules)"

}  // namespace Vantrel::Testing
