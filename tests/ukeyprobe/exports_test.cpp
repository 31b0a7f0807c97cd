// The library as the main program uses it: libukeyprobe.so loaded at run
// time, its five exports called in the main program's order, the substitute
// modules found by bare file name through the library search.
#include <gtest/gtest.h>

#include "tests/ukeyprobe/token_fixture.h"

namespace Vantrel::Testing {
namespace {

using nlohmann::json;

// Every test in this fixture uses the standard module set.
class Exports : public ModuleSetTest {
 protected:
  Exports() : ModuleSetTest("standard") {}
};

// --- which key is found -----------------------------------------------------

struct DetectionCase {
  const char* name;
  json gen2;
  json gen1;
  // state is what checkState answers; keyType and serial are what Serial writes: 2 for the second
  // generation, 1 for the first and 0 for none.
  int32_t state;
  int32_t keyType;
  int32_t serialResult;
  std::string serial;
};

class ExportsDetection : public Exports, public ::testing::WithParamInterface<DetectionCase> {};

TEST_P(ExportsDetection, FindsTheKeyAndItsSerial) {
  const DetectionCase& c = GetParam();
  Configure(kGen2Module, c.gen2);
  Configure(kGen1Module, c.gen1);
  EXPECT_EQ(checkState(), c.state);
  // Starts at -1 so the test also sees Serial write 0 when nothing is found.
  int32_t keyType = -1;
  std::string serial;
  EXPECT_EQ(Serial(&keyType, &serial), c.serialResult);
  EXPECT_EQ(keyType, c.keyType);
  EXPECT_EQ(serial, c.serial);
}

// Fields of extra replace the same top-level fields of config, beside tokens.
json With(json config, const json& extra) {
  config.update(extra);
  return config;
}
json TwoTokens() {
  return {{"tokens", {{{"slot", 1}, {"serial", "A"}}, {{"slot", 2}, {"serial", "B"}}}}};
}
// A single token with serial G2 unless extra names another.
json TokenWith(const json& extra) { return TokenFixture::OneToken("G2", extra); }

// The second-generation module is tried first and wins when both hold a token. A failure at any
// step in it, or a slot count that differs between query and fetch or is as large as 1 << 40,
// passes over to the first-generation module; the AlreadyInitialized case shows that one
// initialize answer is still accepted. Two tokens mean no key. Serials are cut to 16 characters,
// keep inner spaces and lose zero padding.
INSTANTIATE_TEST_SUITE_P(
    Modules, ExportsDetection,
    ::testing::Values(
        DetectionCase{"NoToken", json::object(), json::object(), 1, 0, kNoModule, ""},
        DetectionCase{"SecondGeneration", TokenFixture::OneToken("G2SERIAL"), json::object(), 0, 2, 0, "G2SERIAL"},
        DetectionCase{"FirstGeneration", json::object(), TokenFixture::OneToken("G1SERIAL"), 0, 1, 0, "G1SERIAL"},
        DetectionCase{"BothModulesSecondWins", TokenFixture::OneToken("G2"), TokenFixture::OneToken("G1"), 0, 2, 0, "G2"},
        DetectionCase{"AlreadyInitialized", With(TokenFixture::OneToken("G2"), {{"initialize", 0x191}}),
                      json::object(), 0, 2, 0, "G2"},
        DetectionCase{"InitializeFails", With(TokenFixture::OneToken("G2"), {{"initialize", 5}}),
                      TokenFixture::OneToken("G1"), 0, 1, 0, "G1"},
        DetectionCase{"FunctionListFails", With(TokenFixture::OneToken("G2"), {{"get_function_list", 5}}),
                      TokenFixture::OneToken("G1"), 0, 1, 0, "G1"},
        DetectionCase{"AuxListFails", With(TokenFixture::OneToken("G2"), {{"get_aux_list", 5}}),
                      TokenFixture::OneToken("G1"), 0, 1, 0, "G1"},
        DetectionCase{"TwoTokens", TwoTokens(), json::object(), 1, 0, kNoModule, ""},
        DetectionCase{"SlotCountChangesBetweenCalls",
                      With(TokenFixture::OneToken("G2"), {{"query_count", 1}, {"fetch_count", 2}}),
                      TokenFixture::OneToken("G1"), 0, 1, 0, "G1"},
        DetectionCase{"HugeSlotCount", With(TokenFixture::OneToken("G2"), {{"query_count", 1ull << 40}}),
                      TokenFixture::OneToken("G1"), 0, 1, 0, "G1"},
        DetectionCase{"SlotListFails", With(TokenFixture::OneToken("G2"), {{"slot_list", 6}}),
                      TokenFixture::OneToken("G1"), 0, 1, 0, "G1"},
        DetectionCase{"SlotInfoFails", TokenWith({{"slot_info", 5}}), TokenFixture::OneToken("G1"), 0, 1, 0, "G1"},
        DetectionCase{"SlotWithoutTokenFlag", TokenWith({{"slot_flags", 6}}), TokenFixture::OneToken("G1"), 0, 1, 0, "G1"},
        DetectionCase{"TokenInfoFails", TokenWith({{"token_info", 0xE0}}), TokenFixture::OneToken("G1"), 0, 1, 0, "G1"},
        DetectionCase{"SerialFillsTheField", TokenFixture::OneToken("0123456789ABCDEF"), json::object(), 0, 2, 0,
                      "0123456789ABCDEF"},
        DetectionCase{"SerialWiderThanTheField", TokenFixture::OneToken("0123456789ABCDEFXYZ"), json::object(), 0, 2,
                      0, "0123456789ABCDEF"},
        DetectionCase{"SerialWithInnerSpace", TokenFixture::OneToken("AB 12"), json::object(), 0, 2, 0, "AB 12"},
        DetectionCase{"SerialPaddedWithZeros", TokenWith({{"serial", "Z9"}, {"pad", 0}}), json::object(), 0, 2, 0,
                      "Z9"}),
    [](const auto& info) { return info.param.name; });

// --- the calls after CheckUKeyState, when the token changed in between -------

struct FollowUpCase {
  const char* name;
  json later;  // the second-generation module's answer after CheckUKeyState
  int32_t lock;
  int32_t registration;
  int32_t serialResult;
};

class ExportsFollowUp : public Exports, public ::testing::WithParamInterface<FollowUpCase> {};

TEST_P(ExportsFollowUp, SeeTheTokenAsItIsNow) {
  // checkState selects the second-generation module; its configuration is then changed, so each
  // follow-up call must ask the module again.
  Configure(kGen2Module, OneToken("G2"));
  ASSERT_EQ(checkState(), 0);
  Configure(kGen2Module, GetParam().later);
  EXPECT_EQ(checkLock(), GetParam().lock);
  EXPECT_EQ(checkCertReg(), GetParam().registration);
  int32_t keyType = -1;
  std::string serial;
  EXPECT_EQ(Serial(&keyType, &serial), GetParam().serialResult);
  EXPECT_EQ(keyType, 2) << "the key type is written in every case";
}

// An unchanged token gives lock 1 and, holding no certificates, kNoCertificate, while a locked PIN
// gives lock 0. A removed token, a second token or a changed slot count make every follow-up fail
// the same way. A session that cannot be opened or searched affects only checkCertReg, leaving
// checkLock and Serial unaffected.
INSTANTIATE_TEST_SUITE_P(
    Modules, ExportsFollowUp,
    ::testing::Values(
        FollowUpCase{"Unchanged", TokenFixture::OneToken("G2"), 1, kNoCertificate, 0},
        FollowUpCase{"PinLocked", TokenWith({{"pin_locked", true}}), 0, kNoCertificate, 0},
        FollowUpCase{"PinInfoFails", With(TokenFixture::OneToken("G2"), {{"pin_info", 5}}), kCallFailed,
                     kNoCertificate, 0},
        FollowUpCase{"TokenRemoved", json::object(), kNoToken, kNoToken, kNoToken},
        FollowUpCase{"SecondTokenPlugged", TwoTokens(), kSeveralTokens, kSeveralTokens, kSeveralTokens},
        FollowUpCase{"SlotCountChanges", With(TokenFixture::OneToken("G2"), {{"query_count", 1}, {"fetch_count", 2}}),
                     kCallFailed, kCallFailed, kCallFailed},
        FollowUpCase{"OpenSessionFails", With(TokenFixture::OneToken("G2"), {{"open_session", 0xB3}}), 1,
                     kCallFailed, 0},
        FollowUpCase{"FindObjectsInitFails", With(TokenFixture::OneToken("G2"), {{"find_init", 5}}), 1,
                     kCallFailed, 0}),
    [](const auto& info) { return info.param.name; });

TEST_F(Exports, WithoutKeyTheFollowUpCallsFindNoModule) {
  // With no key found, the follow-up calls answer kNoToken.
  EXPECT_EQ(checkState(), 1);
  EXPECT_EQ(checkLock(), kNoToken);
  EXPECT_EQ(checkCertReg(), kNoToken);
}

TEST_F(Exports, ModuleIsInitialisedAndNeverFinalised) {
  // The token holds one certificate that the empty personal store lacks, so checkCertReg answers
  // 1.
  Configure(kGen2Module, OneToken("G2", {{"certificates", {"3003020101"}}}));
  ASSERT_EQ(checkState(), 0);
  EXPECT_EQ(checkCertReg(), 1);
  ASSERT_EQ(checkState(), 0);  // unloads the module it kept, loads it anew
  // The substitute module's log of the calls it received, one per line.
  std::string calls = Calls(kGen2Module);
  EXPECT_NE(calls.find("C_Initialize null\n"), std::string::npos) << calls;
  // The slot list is asked for twice: first for the count, then for the slots.
  EXPECT_NE(calls.find("C_GetSlotList present query\nC_GetSlotList present fetch\n"), std::string::npos);
  // The session is opened on slot 7, the slot OneToken sets.
  EXPECT_NE(calls.find("C_OpenSession slot=7 flags=6 plain\nC_FindObjectsInit certificates\n"), std::string::npos);
  // The search is closed before the session.
  EXPECT_NE(calls.find("C_FindObjectsFinal\nC_CloseSession\n"), std::string::npos);
  EXPECT_EQ(calls.find("C_Finalize"), std::string::npos) << calls;
  // The second-generation module was found first, so the first-generation one is never called.
  EXPECT_EQ(Calls(kGen1Module), "") << "the first-generation module is not needed";
}

TEST_F(Exports, EachCheckStartsAfresh) {
  Configure(kGen2Module, OneToken("G2"));
  ASSERT_EQ(checkState(), 0);
  // Between the checks the key moves from the second-generation module to the first; the second
  // checkState must make its choice anew.
  Configure(kGen2Module, json::object());
  Configure(kGen1Module, OneToken("G1"));
  ASSERT_EQ(checkState(), 0);
  int32_t keyType = -1;
  std::string serial;
  EXPECT_EQ(Serial(&keyType, &serial), 0);
  EXPECT_EQ(keyType, 1);
  EXPECT_EQ(serial, "G1");
}

// --- modules that are missing or lack the auxiliary list ---------------------

class ExportsWithoutAuxList : public ModuleSetTest {
 protected:
  // A module set whose second-generation module lacks the auxiliary list.
  ExportsWithoutAuxList() : ModuleSetTest("noaux") {}
};

TEST_F(ExportsWithoutAuxList, ModuleIsPassedOver) {
  Configure(kGen2Module, OneToken("G2"));
  Configure(kGen1Module, OneToken("G1"));
  EXPECT_EQ(checkState(), 0);
  int32_t keyType = -1;
  std::string serial;
  EXPECT_EQ(Serial(&keyType, &serial), 0);
  EXPECT_EQ(keyType, 1);
  EXPECT_EQ(serial, "G1");
  // The module is skipped before initialisation, so its call log stays empty.
  EXPECT_EQ(Calls(kGen2Module), "") << "not initialised without its auxiliary list";
}

TEST_F(ExportsWithoutAuxList, NoOtherKeyMeansNone) {
  Configure(kGen2Module, OneToken("G2"));
  // With that module passed over and no other token, no key is found.
  EXPECT_EQ(checkState(), 1);
}

class ExportsWithoutModules : public ModuleSetTest {
 protected:
  // A module set with no modules at all.
  ExportsWithoutModules() : ModuleSetTest("none") {}
};

TEST_F(ExportsWithoutModules, NoKeyAndNoModule) {
  EXPECT_EQ(checkState(), 1);
  int32_t keyType = -1;
  std::string serial;
  EXPECT_EQ(Serial(&keyType, &serial), kNoModule);
  EXPECT_EQ(keyType, 0);
  EXPECT_EQ(checkLock(), kNoToken);
  EXPECT_EQ(checkCertReg(), kNoToken);
  // No CA certificates are installed here, so the CA check answers 1 whatever the modules are.
  EXPECT_EQ(checkCertVal(), 1);
}

}  // namespace
}  // namespace Vantrel::Testing
