/*
 * Authenticates the second-generation device in a fixed order. It sends the key request and passes
 * the first 128 bytes of the 130-byte reply through the raw RSA public operation. The first 8
 * bytes of the result become a DES key, the command block is sent encrypted under it, and the
 * first 4 bytes of the decrypted 8-byte answer must equal the expected answer. Hex parsing turns
 * configured text into these byte values.
 */
#include "ukeyprobe/handshake.h"

#include <mbedtls/bignum.h>
#include <mbedtls/des.h>

#include <algorithm>
#include <cstring>

namespace Vantrel::UKey {
namespace {

constexpr size_t kBlockSize = 128;
constexpr size_t kKeyReplySize = 130;
constexpr size_t kDesBlockSize = 8;

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// mbedtls numbers released on every path.
struct Mpi {
  Mpi() { mbedtls_mpi_init(&value); }
  ~Mpi() { mbedtls_mpi_free(&value); }
  Mpi(const Mpi&) = delete;
  Mpi& operator=(const Mpi&) = delete;
  mbedtls_mpi value;
};

// Both numbers must be odd; exponent 65537 is odd with 17 bits and passes, while exponent 1 has 1
// bit and fails.
bool KeyIsUsable(const mbedtls_mpi& modulus, const mbedtls_mpi& exponent) {
  size_t modulusBits = mbedtls_mpi_bitlen(&modulus);
  size_t exponentBits = mbedtls_mpi_bitlen(&exponent);
  return mbedtls_mpi_get_bit(&modulus, 0) == 1 && mbedtls_mpi_get_bit(&exponent, 0) == 1 &&
         modulusBits >= 128 && modulusBits <= 4096 && exponentBits >= 2 && exponentBits <= 64;
}

// Handles exactly one 8-byte block; the context is freed whether key setup or the block operation
// fails.
bool DesEcb(const uint8_t* key, bool encrypt, const uint8_t* in, uint8_t* out) {
  mbedtls_des_context context;
  mbedtls_des_init(&context);
  int failed = encrypt ? mbedtls_des_setkey_enc(&context, key) : mbedtls_des_setkey_dec(&context, key);
  if (!failed) failed = mbedtls_des_crypt_ecb(&context, in, out);
  mbedtls_des_free(&context);
  return failed == 0;
}

}  // namespace

bool HandshakeKeys::Complete() const {
  return !modulus.empty() && !exponent.empty() && keyRequest.size() == 5 &&
         commandBlock.size() == kDesBlockSize && expectedAnswer.size() == 4;
}

std::vector<uint8_t> BytesFromHex(std::string_view hex) {
  std::vector<uint8_t> bytes;
  int high = -1;
  for (char c : hex) {
    // Separators are skipped only between bytes: "0a:1B" gives 0A 1B, but "0 a" fails because the
    // space arrives mid-byte.
    if ((c == ' ' || c == ':') && high < 0) continue;
    int digit = HexDigit(c);
    if (digit < 0) return {};
    if (high < 0) {
      high = digit;
    } else {
      bytes.push_back(static_cast<uint8_t>(high << 4 | digit));
      high = -1;
    }
  }
  // A dangling digit, as in "0a1", empties the result; empty input gives the same empty result.
  if (high >= 0) return {};
  return bytes;
}

bool RsaPublicBlock(const HandshakeKeys& keys, const uint8_t (&in)[128], uint8_t (&out)[128]) {
  Mpi modulus, exponent, block, result, cache;
  if (mbedtls_mpi_read_binary(&modulus.value, keys.modulus.data(), keys.modulus.size()) ||
      mbedtls_mpi_read_binary(&exponent.value, keys.exponent.data(), keys.exponent.size()) ||
      mbedtls_mpi_read_binary(&block.value, in, kBlockSize))
    return false;
  if (!KeyIsUsable(modulus.value, exponent.value)) return false;
  // A block not below the modulus is refused rather than reduced.
  if (mbedtls_mpi_cmp_mpi(&block.value, &modulus.value) >= 0) return false;
  if (mbedtls_mpi_exp_mod(&result.value, &block.value, &exponent.value, &modulus.value,
                          &cache.value))
    return false;
  // Writing into 128 bytes pads the result with leading zeros and fails when it needs more room,
  // as it can with a modulus above 1024 bits.
  return mbedtls_mpi_write_binary(&result.value, out, kBlockSize) == 0;
}

bool AuthenticateDevice(const HandshakeKeys& keys, const Exchange& exchange) {
  if (!keys.Complete()) return false;

  std::vector<uint8_t> reply;
  if (exchange(keys.keyRequest, &reply) != ERROR_SUCCESS || reply.size() != kKeyReplySize)
    return false;
  uint8_t sealed[kBlockSize];
  uint8_t keyBlock[kBlockSize];
  std::memcpy(sealed, reply.data(), kBlockSize);
  if (!RsaPublicBlock(keys, sealed, keyBlock)) return false;
  const uint8_t* desKey = keyBlock;  // the first 8 bytes

  std::vector<uint8_t> command(kDesBlockSize);
  if (!DesEcb(desKey, true, keys.commandBlock.data(), command.data())) return false;
  // The sealed block was copied out already, so reusing `reply` here loses nothing.
  if (exchange(command, &reply) != ERROR_SUCCESS || reply.size() != kDesBlockSize) return false;

  uint8_t answer[kDesBlockSize];
  if (!DesEcb(desKey, false, reply.data(), answer)) return false;
  return std::equal(keys.expectedAnswer.begin(), keys.expectedAnswer.end(), answer);
}

}  // namespace Vantrel::UKey
