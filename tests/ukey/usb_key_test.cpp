// The token object over the real token library, with the substitute PKCS#11
// modules answering for the key.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "bankassist/ukey/usb_key.h"
#include "tests/ukey/token_sysroot.h"

namespace Vantrel {
namespace {

using nlohmann::json;
using Testing::kGen1Module;
using Testing::kGen2Module;
using Testing::TokenSysroot;

// gen2 and gen1 configure the two modules; the remaining fields are what one Refresh and the
// getters should report.
struct KeyCase {
  const char* name;
  json gen2;
  json gen1;
  bool refreshed;
  std::string keyType;
  bool connected;
  bool notLocked;
  std::string serial;
};

class QuilletKey : public testing::TestWithParam<KeyCase> {};

TEST_P(QuilletKey, RefreshReadsTheKeyThroughTheLibrary) {
  REQUIRE_SUBSTITUTE_MODULES();
  TokenSysroot tokens;
  // Both modules are written in every case; an empty object means that module reports no tokens.
  tokens.Configure(kGen2Module, GetParam().gen2);
  tokens.Configure(kGen1Module, GetParam().gen1);
  CQuilletUKey key;
  EXPECT_EQ(key.Refresh(), GetParam().refreshed);
  EXPECT_EQ(key.KeyType(), GetParam().keyType);
  EXPECT_EQ(key.Connected(), GetParam().connected);
  EXPECT_EQ(key.NotLocked(), GetParam().notLocked);
  EXPECT_EQ(key.SerialNumber(), GetParam().serial);
  EXPECT_FALSE(key.CertificateRegistered());  // the keys hold no certificate
  EXPECT_FALSE(key.CertificateValid());       // no CA certificate in the sysroot's stores
}

// The first-generation module gives QL1 and the second gives QL2, and a 16-character serial comes
// back whole. A locked PIN keeps the key connected but clears NotLocked. Two tokens on one module
// read as no key at all.
INSTANTIATE_TEST_SUITE_P(
    Keys, QuilletKey,
    testing::Values(
        KeyCase{"NoKey", json::object(), json::object(), false, "", false, false, ""},
        KeyCase{"FirstGenerationFullSerial", json::object(),
                TokenSysroot::OneToken("0123456789ABCDEF"), true, "QL1", true, true,
                "0123456789ABCDEF"},
        KeyCase{"SecondGeneration", TokenSysroot::OneToken("G2SERIAL"), json::object(), true, "QL2",
                true, true, "G2SERIAL"},
        KeyCase{"LockedPin", TokenSysroot::OneToken("G2SERIAL", {{"pin_locked", true}}),
                json::object(), true, "QL2", true, false, "G2SERIAL"},
        KeyCase{"TwoKeysAreNone", TokenSysroot::TwoKeys(), json::object(), false, "", false, false, ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(QuilletKeyObject, StartsEmpty) {
  // Before any Refresh, every getter reports empty or false.
  CQuilletUKey key;
  EXPECT_EQ(key.KeyType(), "");
  EXPECT_FALSE(key.Connected() || key.NotLocked() || key.CertificateValid() ||
               key.CertificateRegistered());
  EXPECT_EQ(key.SerialNumber(), "");
}

TEST(QuilletKeyObject, KeyPulledOutBetweenReadsEmptiesTypeAndSerial) {
  REQUIRE_SUBSTITUTE_MODULES();
  TokenSysroot tokens;
  tokens.Configure(kGen2Module, TokenSysroot::OneToken("G2SERIAL"));
  CQuilletUKey key;
  ASSERT_TRUE(key.Refresh());
  // With the module's configuration emptied, the second Refresh must clear the type and serial
  // left by the first rather than keep them.
  tokens.Configure(kGen2Module, json::object());
  EXPECT_FALSE(key.Refresh());
  EXPECT_EQ(key.KeyType(), "");
  EXPECT_EQ(key.SerialNumber(), "");
}

}  // namespace
}  // namespace Vantrel
