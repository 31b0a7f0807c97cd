// The token check library's five exports, as the main program binds them.
// Results are described in p11wrapper.h; the library is not safe for
// concurrent use: call it from one thread at a time.
#pragma once
#include <cstdint>

extern "C" {

// 0 a key was found (and its module kept loaded for the calls below), 1 none.
int32_t CheckUKeyState(void);
// 1 PIN not locked, 0 locked; 0x80002, 0x80003, 0x80004 on failure.
int32_t CheckUKeyLockState(void);
// 0 every certification-authority certificate is installed, 1 one is missing.
int32_t CheckCertVal(void);
// 0 every certificate on the key is in the user's personal store, 1 one is
// not, 0x80007 the key holds none; 0x80002, 0x80003, 0x80004 on failure.
int32_t CheckCertReg(void);
// Writes the key type (always) and, on 0, the serial number as a
// zero-terminated text into `serial`, which must hold 17 bytes.
// 0x80001, 0x80002, 0x80003, 0x80004 on failure.
int32_t GetUkeySN(int32_t* keyType, char* serial);

}  // extern "C"
