// The library's state object with the simulated HID bus: the order in which
// modules and HID probes are tried, a key found by its HID interface only,
// and the token records of the enumeration.
#include <gtest/gtest.h>

#include "tests/ukeyprobe/simtoken.h"
#include "tests/ukeyprobe/token_fixture.h"
#include "ukeyprobe/p11wrapper.h"

namespace Vantrel::UKey {
namespace {

using Testing::TokenFixture;

// Each test gets a fresh simulated bus and a wrapper built over it with the tests' own handshake
// keys; the module calls go through the substitute modules in the private sysroot.
class WrapperWithHid : public ::testing::Test, public TokenFixture {
 protected:
  // Skips unless CTest put the module set "standard" at the end of LD_LIBRARY_PATH, where the
  // wrapper finds the substitute modules.
  void SetUp() override { REQUIRE_MODULE_SET("standard"); }
  Testing::SimulatedBus bus;
  // Declared after `bus` so the bus the wrapper is given is already constructed when the wrapper
  // is.
  CP11Wrapper wrapper{bus, Testing::TestHandshakeKeys()};
};

// No module has a token here, so only the HID probe finds the key. GetUkeySN still reports the key
// type but returns kNoModule and leaves the serial buffer untouched. The token calls answer
// kNoToken.
TEST_F(WrapperWithHid, SecondGenerationKeyFoundByHidOnly) {
  bus.Add("/dev/hidraw0", std::make_shared<Testing::SecondGenerationToken>());
  EXPECT_EQ(wrapper.CheckUKeyState(), 0);
  EXPECT_EQ(wrapper.CurrentKeyType(), kSecondGenerationKey);
  EXPECT_FALSE(wrapper.ModuleLoaded());
  int32_t keyType = -1;
  char serial[kSerialBufferSize] = "untouched";
  EXPECT_EQ(wrapper.GetUkeySN(&keyType, serial), kNoModule);
  EXPECT_EQ(keyType, kSecondGenerationKey);
  EXPECT_STREQ(serial, "untouched");
  EXPECT_EQ(wrapper.CheckUKeyLockState(), kNoToken);
  EXPECT_EQ(wrapper.CheckCertReg(), kNoToken);
}

TEST_F(WrapperWithHid, FirstGenerationKeyFoundByHidOnly) {
  // Differs from NoKeyAnywhere only in the second status byte, 0x81 here against 0x80 there, which
  // decides between a key and no key.
  bus.Add("/dev/hidraw0", std::make_shared<Testing::FirstGenerationToken>(std::vector<uint8_t>{0x00, 0x81}));
  EXPECT_EQ(wrapper.CheckUKeyState(), 0);
  EXPECT_EQ(wrapper.CurrentKeyType(), kFirstGenerationKey);
}

// The first-generation module holds a token, yet the second-generation HID probe answers first, so
// that module's log stays empty: not even C_Initialize reached it.
TEST_F(WrapperWithHid, SecondGenerationProbeComesBeforeTheFirstGenerationModule) {
  Configure(Testing::kGen1Module, OneToken("G1"));
  bus.Add("/dev/hidraw0", std::make_shared<Testing::SecondGenerationToken>());
  EXPECT_EQ(wrapper.CheckUKeyState(), 0);
  EXPECT_EQ(wrapper.CurrentKeyType(), kSecondGenerationKey);
  EXPECT_EQ(Calls(Testing::kGen1Module), "");
}

// A token shown by the second-generation module ends the search, so no HID device is opened at
// all.
TEST_F(WrapperWithHid, KeyShownByAModuleIsNotProbedForOverHid) {
  Configure(Testing::kGen2Module, OneToken("G2"));
  bus.Add("/dev/hidraw0", std::make_shared<Testing::SecondGenerationToken>());
  EXPECT_EQ(wrapper.CheckUKeyState(), 0);
  EXPECT_TRUE(wrapper.ModuleLoaded());
  EXPECT_TRUE(bus.opens.empty());
}

// A device that answers the status command with {0x00, 0x80} counts as no key: state 1, type
// kNoKey.
TEST_F(WrapperWithHid, NoKeyAnywhere) {
  bus.Add("/dev/hidraw0", std::make_shared<Testing::FirstGenerationToken>(std::vector<uint8_t>{0x00, 0x80}));
  EXPECT_EQ(wrapper.CheckUKeyState(), 1);
  EXPECT_EQ(wrapper.CurrentKeyType(), kNoKey);
}

struct TextCase {
  const char* name;
  nlohmann::json token;
  std::string label, description, serial;
};

class TokenRecordTexts : public WrapperWithHid, public ::testing::WithParamInterface<TextCase> {};

// The substitute pads each text to its field width, so the record must strip trailing pad bytes
// (space or zero) but keep leading spaces. The slot id 9 comes from each case's "slot" entry.
TEST_P(TokenRecordTexts, LoseTrailingPaddingOnly) {
  Configure(Testing::kGen2Module, {{"tokens", {GetParam().token}}});
  ASSERT_EQ(wrapper.CheckUKeyState(), 0);
  ASSERT_EQ(wrapper.Tokens().size(), 1u);
  const TokenRecord& record = wrapper.Tokens().front();
  EXPECT_EQ(record.slotId, 9u);
  EXPECT_EQ(record.label, GetParam().label);
  EXPECT_EQ(record.slotDescription, GetParam().description);
  EXPECT_EQ(record.serialNumber, GetParam().serial);
}

const std::string k32(32, 'L');
const std::string k64(64, 'D');
// Full-width texts (32-byte label, 64-byte description) have no padding and must come through
// whole. An all-space label ends up empty.
INSTANTIATE_TEST_SUITE_P(
    Padding, TokenRecordTexts,
    ::testing::Values(
        TextCase{"SpacePadded", {{"slot", 9}, {"label", " Key A"}, {"description", "Slot 1"}, {"serial", "S1"}},
                 " Key A", "Slot 1", "S1"},
        TextCase{"FullWidthWithoutPadding", {{"slot", 9}, {"label", k32}, {"description", k64}, {"serial", "0123456789abcdef"}},
                 k32, k64, "0123456789abcdef"},
        TextCase{"ZeroPadded", {{"slot", 9}, {"label", "Key"}, {"description", "Slot"}, {"serial", "S"}, {"pad", 0}},
                 "Key", "Slot", "S"},
        TextCase{"AllSpaces", {{"slot", 9}, {"label", "   "}, {"description", ""}, {"serial", ""}}, "", "", ""}),
    [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace Vantrel::UKey
