// The handshake values this build was configured with (CMake cache variables
// UKEYPROBE_HANDSHAKE_*); they belong to the key vendor's devices.
#include "ukeyprobe/handshake.h"

#ifndef UKEYPROBE_HANDSHAKE_MODULUS
#define UKEYPROBE_HANDSHAKE_MODULUS ""
#endif
#ifndef UKEYPROBE_HANDSHAKE_EXPONENT
#define UKEYPROBE_HANDSHAKE_EXPONENT ""
#endif
#ifndef UKEYPROBE_HANDSHAKE_KEY_REQUEST
#define UKEYPROBE_HANDSHAKE_KEY_REQUEST ""
#endif
#ifndef UKEYPROBE_HANDSHAKE_COMMAND_BLOCK
#define UKEYPROBE_HANDSHAKE_COMMAND_BLOCK ""
#endif
#ifndef UKEYPROBE_HANDSHAKE_EXPECTED_ANSWER
#define UKEYPROBE_HANDSHAKE_EXPECTED_ANSWER ""
#endif

namespace Vantrel::UKey {

const HandshakeKeys& BuiltInHandshakeKeys() {
  static const HandshakeKeys keys{
      BytesFromHex(UKEYPROBE_HANDSHAKE_MODULUS),
      BytesFromHex(UKEYPROBE_HANDSHAKE_EXPONENT),
      BytesFromHex(UKEYPROBE_HANDSHAKE_KEY_REQUEST),
      BytesFromHex(UKEYPROBE_HANDSHAKE_COMMAND_BLOCK),
      BytesFromHex(UKEYPROBE_HANDSHAKE_EXPECTED_ANSWER),
  };
  return keys;
}

}  // namespace Vantrel::UKey
