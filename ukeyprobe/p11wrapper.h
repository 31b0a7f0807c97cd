// The token check library's state and the five questions it answers: the key
// vendor's PKCS#11 module that showed a key (with its function lists), the
// tokens of the last enumeration and the key type found.
//
// Threads: not safe for concurrent use; the main program calls it from its
// single job thread only.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/hid.h"
#include "platform/library.h"
#include "ukeyprobe/hidprobe.h"
#include "ukeyprobe/pkcs11.h"

namespace Vantrel::UKey {

// Result codes of the exports.
inline constexpr int kNoModule = 0x80001;          // enumeration, serial number
inline constexpr int kNoToken = 0x80002;           // or no module (lock state, registration)
inline constexpr int kSeveralTokens = 0x80003;
inline constexpr int kTokenCallFailed = 0x80004;   // or no usable token record
inline constexpr int kNoCertificate = 0x80007;

// The modules, in the order they are tried, and the key type each shows.
inline constexpr wchar_t kSecondGenerationModule[] = L"KRVBTS4100P11.DLL";
inline constexpr wchar_t kFirstGenerationModule[] = L"KRVXNCSP11.dll";

enum KeyType : int32_t { kNoKey = 0, kFirstGenerationKey = 1, kSecondGenerationKey = 2 };

// Room for the serial number and its terminating zero.
inline constexpr size_t kSerialBufferSize = 17;

struct TokenRecord {
  CK_SLOT_ID slotId = 0;
  std::string label;            // trailing spaces removed
  std::string slotDescription;
  std::string serialNumber;
};

class CP11Wrapper {
 public:
  CP11Wrapper(Platform::Hid::Bus& bus, const HandshakeKeys& keys, ProbeLimits limits = {});
  // Unloads the module without finalising it: another user of the module in
  // this process may still be working with it.
  virtual ~CP11Wrapper();
  CP11Wrapper(const CP11Wrapper&) = delete;
  CP11Wrapper& operator=(const CP11Wrapper&) = delete;

  // 0 a key was found (key type 1 or 2), 1 none (key type 0).
  int CheckUKeyState();
  // 1 PIN not locked, 0 locked, or an error code.
  int CheckUKeyLockState();
  // 0 every certificate on the key is in the user's "MY" store, 1 one is not,
  // kNoCertificate, or an error code.
  int CheckCertReg();
  // Writes the key type; 0 and the serial number (at most 17 bytes with its
  // zero) into `serial`, or an error code.
  int GetUkeySN(int32_t* keyType, char* serial);

  // Rebuilds the token list; 0 when it holds a record.
  int Enumerate();
  const std::vector<TokenRecord>& Tokens() const { return tokens_; }
  int32_t CurrentKeyType() const { return keyType_; }
  bool ModuleLoaded() const { return module_ != nullptr; }

 private:
  bool TryModule(const wchar_t* fileName);
  void UnloadModule();
  bool ReadSlot(CK_SLOT_ID slot, TokenRecord* record);
  int CountCertificates(CK_SESSION_HANDLE session, int* unregistered);

  std::unique_ptr<Platform::Library> module_;
  CK_FUNCTION_LIST* functions_ = nullptr;
  E_AUX_FUNCTION_LIST* auxiliary_ = nullptr;
  std::vector<TokenRecord> tokens_;
  int32_t keyType_ = kNoKey;
  HidProbe probe_;
};

}  // namespace Vantrel::UKey
