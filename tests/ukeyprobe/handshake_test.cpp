// The second-generation handshake's cryptography: the key checks of the raw
// RSA operation, and the exchange itself against a scripted device.
#include <gtest/gtest.h>

#include "tests/ukeyprobe/simtoken.h"
#include "ukeyprobe/handshake.h"

namespace Vantrel::UKey {
namespace {

using Testing::TestHandshakeKeys;

// One BytesFromHex case: the text to decode and the bytes it must yield. An empty vector is the
// expected result both for empty input and for every text that is refused.
struct HexCase {
  const char* name;
  const char* text;
  std::vector<uint8_t> bytes;
};

class Hex : public ::testing::TestWithParam<HexCase> {};

TEST_P(Hex, Decodes) { EXPECT_EQ(BytesFromHex(GetParam().text), GetParam().bytes); }

// The cases show the accepted syntax. Hex digits may be upper or lower case, and spaces or colons
// may sit between whole bytes. An odd digit count, a non-hex digit, or a separator inside a byte
// ("a b") each give the same empty result as empty input.
INSTANTIATE_TEST_SUITE_P(
    BuildSettings, Hex,
    ::testing::Values(HexCase{"Plain", "00ff7A", {0x00, 0xFF, 0x7A}},
                      HexCase{"Separated", "80 FC:02", {0x80, 0xFC, 0x02}},
                      HexCase{"Empty", "", {}}, HexCase{"OddDigits", "abc", {}},
                      HexCase{"NotHex", "0g", {}}, HexCase{"SplitByte", "a b", {}}),
    [](const auto& info) { return info.param.name; });

// change edits the copy of the test keys, the input block, or both, before the call. accepted is
// what RsaPublicBlock must return afterwards.
struct KeyCase {
  const char* name;
  void (*change)(HandshakeKeys&, uint8_t (&block)[128]);
  bool accepted;
};

class RsaKeyChecks : public ::testing::TestWithParam<KeyCase> {};

TEST_P(RsaKeyChecks, RefusesUnusableKeysAndBlocks) {
  HandshakeKeys keys = TestHandshakeKeys();
  // The block is three nonzero bytes followed by 125 zeros. The untouched block is accepted with
  // the test key (the TestKey case), so any refusal comes from the case's own change.
  uint8_t block[128] = {0x01, 0x02, 0x03};
  GetParam().change(keys, block);
  // Only the return value is checked; the contents of out are never compared.
  uint8_t out[128];
  EXPECT_EQ(RsaPublicBlock(keys, block, out), GetParam().accepted);
}

// Each refusal breaks one rule of the check. The modulus must be odd and longer than 15 bytes (120
// bits). The exponent must be odd, not one, and no longer than 8 bytes (9 bytes of 0xFF is 72
// bits). The block must be numerically below the modulus: a block equal to it and a block of all
// 0xFF both fail.
INSTANTIATE_TEST_SUITE_P(
    Handshake, RsaKeyChecks,
    ::testing::Values(
        KeyCase{"TestKey", [](HandshakeKeys&, uint8_t(&)[128]) {}, true},
        KeyCase{"EvenModulus", [](HandshakeKeys& k, uint8_t(&)[128]) { k.modulus.back() &= 0xFE; }, false},
        KeyCase{"EvenExponent", [](HandshakeKeys& k, uint8_t(&)[128]) { k.exponent = {0, 1, 0, 0}; }, false},
        KeyCase{"ExponentOne", [](HandshakeKeys& k, uint8_t(&)[128]) { k.exponent = {0, 0, 0, 1}; }, false},
        KeyCase{"ModulusUnder128Bits",
                [](HandshakeKeys& k, uint8_t(&)[128]) { k.modulus.assign(15, 0xFF); }, false},
        KeyCase{"ExponentOver64Bits",
                [](HandshakeKeys& k, uint8_t(&)[128]) { k.exponent.assign(9, 0xFF); }, false},
        KeyCase{"BlockEqualsModulus",
                [](HandshakeKeys& k, uint8_t(&b)[128]) { std::copy(k.modulus.begin(), k.modulus.end(), b); },
                false},
        KeyCase{"BlockAboveModulus",
                [](HandshakeKeys&, uint8_t(&b)[128]) { std::fill(std::begin(b), std::end(b), 0xFF); }, false}),
    [](const auto& info) { return info.param.name; });

// A scripted device: answers each command with the next canned reply.
struct Scripted {
  // Per-call transfer results, consumed in order.
  std::vector<LSTATUS> results;
  // Per-call reply bytes, consumed in order.
  std::vector<std::vector<uint8_t>> replies;
  // Every command passed in, in call order; tests use it to see how far the exchange got.
  std::vector<std::vector<uint8_t>> sent;
  // The callable captures this, so the Scripted object must outlive every call through it. Call i,
  // counted by the commands already recorded, gets replies[i] and results[i]. Past the end of
  // either list the reply is empty and the result is ERROR_SUCCESS, so a test scripts only the
  // steps it cares about.
  Exchange AsExchange() {
    return [this](const std::vector<uint8_t>& command, std::vector<uint8_t>* reply) {
      size_t i = sent.size();
      sent.push_back(command);
      *reply = i < replies.size() ? replies[i] : std::vector<uint8_t>{};
      return i < results.size() ? results[i] : ERROR_SUCCESS;
    };
  }
};

// Clearing keyRequest alone is enough for AuthenticateDevice to refuse before the first exchange.
TEST(AuthenticateDevice, IncompleteKeysSendNothing) {
  Scripted device;
  HandshakeKeys keys = TestHandshakeKeys();
  keys.keyRequest.clear();
  EXPECT_FALSE(AuthenticateDevice(keys, device.AsExchange()));
  EXPECT_TRUE(device.sent.empty());
}

TEST(AuthenticateDevice, KeyReplyMustBe130Bytes) {
  // Sizes just around the accepted 130 bytes. Each is refused after the key request went out and
  // before any second command.
  for (size_t size : {0u, 128u, 129u, 131u}) {
    // Aggregate order is results, replies, sent: one successful transfer that returns size bytes
    // of 0x01.
    Scripted device{{ERROR_SUCCESS}, {std::vector<uint8_t>(size, 0x01)}, {}};
    EXPECT_FALSE(AuthenticateDevice(TestHandshakeKeys(), device.AsExchange())) << size;
    EXPECT_EQ(device.sent.size(), 1u) << "no command block after a bad key reply";
    EXPECT_EQ(device.sent[0], TestHandshakeKeys().keyRequest);
  }
}

// A transfer error fails the handshake after one command even though the reply has the accepted
// 130 bytes. The reply is not used when the result is not ERROR_SUCCESS.
TEST(AuthenticateDevice, FailedTransferIsNoKey) {
  Scripted device{{ERROR_GEN_FAILURE}, {std::vector<uint8_t>(130, 0x01)}, {}};
  EXPECT_FALSE(AuthenticateDevice(TestHandshakeKeys(), device.AsExchange()));
  EXPECT_EQ(device.sent.size(), 1u);
}

}  // namespace
}  // namespace Vantrel::UKey
