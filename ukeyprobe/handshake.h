// The second-generation key's device authentication: the key vendor's public
// key opens a DES key sent by the device, and the device must answer a
// command block encrypted under that DES key with the expected answer.
//
// Threads: any; no shared state.
#pragma once
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "platform/winerror.h"

namespace Vantrel::UKey {

struct HandshakeKeys {
  std::vector<uint8_t> modulus;         // 128 bytes, big-endian
  std::vector<uint8_t> exponent;        // 4 bytes, big-endian
  std::vector<uint8_t> keyRequest;      // 5-byte command asking for the key block
  std::vector<uint8_t> commandBlock;    // 8 bytes sent encrypted
  std::vector<uint8_t> expectedAnswer;  // 4 bytes the genuine device answers

  // All five values are present with their sizes.
  bool Complete() const;
};

// The values this build was configured with (empty when the build named none).
const HandshakeKeys& BuiltInHandshakeKeys();

// "0a1B..." -> bytes; spaces and colons between bytes are allowed. Empty on
// any other character or an odd number of digits.
std::vector<uint8_t> BytesFromHex(std::string_view hex);

// Sends a command to the device and receives its reply.
using Exchange = std::function<LSTATUS(const std::vector<uint8_t>& command,
                                       std::vector<uint8_t>* reply)>;

// The raw RSA public operation on a 128-byte big-endian block. False when the
// key fails its checks (odd modulus of 128 to 4096 bits, odd exponent of 2 to
// 64 bits) or the block is not smaller than the modulus.
bool RsaPublicBlock(const HandshakeKeys& keys, const uint8_t (&in)[128], uint8_t (&out)[128]);

// Runs the handshake; true when the device proved it holds the vendor's key.
bool AuthenticateDevice(const HandshakeKeys& keys, const Exchange& exchange);

}  // namespace Vantrel::UKey
