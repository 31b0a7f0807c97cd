/*
 * Finds a USB key through its PKCS#11 module or, failing that, through the HID probe, trying the
 * second generation before the first, and remembers which kind answered. With a module loaded, the
 * other checks re-enumerate and act on the single present token: its PIN-information state through
 * the auxiliary list, its certificates against the personal store, and its serial number.
 * CheckUKeyState loads the module those checks depend on.
 */
#include "ukeyprobe/p11wrapper.h"

#include <algorithm>
#include <cstring>

#include "ukeyprobe/personalstore.h"

namespace Vantrel::UKey {
namespace {

// A certificate's encoded size is far below this; a module announcing more
// is answering nonsense and the value is not fetched.
constexpr CK_ULONG kMaxCertificateSize = 1 << 20;
// The PIN-information block is at least 8 bytes; room to spare for modules
// that write more.
constexpr size_t kPinInfoSize = 64;
constexpr size_t kPinStateByte = 3;
constexpr CK_FLAGS kSessionFlags = CKF_SERIAL_SESSION | CKF_RW_SESSION;

// A missing entry in a module's function list answers as an unsupported
// function instead of crashing the caller.
template <typename Fn, typename... Args>
CK_RV Call(Fn function, Args... args) {
  return function ? function(args...) : CKR_FUNCTION_NOT_SUPPORTED;
}

// A fixed-width PKCS#11 text up to its first zero, without trailing spaces.
std::string TrimmedText(const CK_UTF8CHAR* field, size_t width) {
  // A 32-byte label "ABC" followed by spaces gives "ABC"; a zero byte ends the text early.
  const CK_UTF8CHAR* end = std::find(field, field + width, CK_UTF8CHAR{0});
  while (end > field && end[-1] == ' ') --end;
  return std::string(field, end);
}

// Modules built with natural alignment write a few bytes past the packed
// structures' end; the spare room keeps that inside our buffer.
template <typename Info>
struct Padded {
  Info info;
  CK_BYTE spare[16];
};

bool CertificateIsRegistered(const std::vector<uint8_t>& certificate, bool* storeOpened) {
  std::vector<std::vector<uint8_t>> registered;
  *storeOpened = ReadPersonalCertificates(&registered) == ERROR_SUCCESS;
  // The store is read afresh for each certificate and matched byte for byte against every entry.
  return *storeOpened && std::find(registered.begin(), registered.end(), certificate) != registered.end();
}

}  // namespace

CP11Wrapper::CP11Wrapper(Platform::Hid::Bus& bus, const HandshakeKeys& keys, ProbeLimits limits)
    : probe_(bus, keys, limits) {}

CP11Wrapper::~CP11Wrapper() { UnloadModule(); }

void CP11Wrapper::UnloadModule() {
  functions_ = nullptr;
  auxiliary_ = nullptr;
  tokens_.clear();
  module_.reset();
}

bool CP11Wrapper::TryModule(const wchar_t* fileName) {
  std::unique_ptr<Platform::Library> module = Platform::Library::Load(fileName);
  if (!module) return false;
  auto getFunctionList = reinterpret_cast<CK_C_GetFunctionList>(module->Symbol("C_GetFunctionList"));
  auto getAuxList = reinterpret_cast<E_GetAuxFunctionList_FN>(module->Symbol("E_GetAuxFunctionList"));
  if (!getFunctionList || !getAuxList) return false;

  CK_FUNCTION_LIST* functions = nullptr;
  E_AUX_FUNCTION_LIST* auxiliary = nullptr;
  CK_RV listResult = getFunctionList(&functions);
  CK_RV auxResult = getAuxList(&auxiliary);
  if (listResult != CKR_OK || auxResult != CKR_OK || !functions || !auxiliary) return false;

  CK_RV initialized = Call(functions->C_Initialize, nullptr);
  // An already-initialized library counts as success, so a module set up elsewhere in the process
  // still works.
  if (initialized != CKR_OK && initialized != CKR_CRYPTOKI_ALREADY_INITIALIZED) return false;

  module_ = std::move(module);
  functions_ = functions;
  auxiliary_ = auxiliary;
  // The module is kept only when it shows exactly one readable token; otherwise it is released and
  // the caller falls back to the probe.
  if (Enumerate() == 0) return true;
  UnloadModule();
  return false;
}

int CP11Wrapper::CheckUKeyState() {
  // Each call starts with no module and no key type, so a key removed since an earlier call is not
  // reported.
  UnloadModule();
  keyType_ = kNoKey;
  // When the module fails but the HID probe finds the key, the key type is set while no module is
  // loaded, so the later checks report no token or no module.
  if (TryModule(kSecondGenerationModule) ||
      probe_.Probe(ProbeKind::SecondGeneration) == kProbeFound) {
    keyType_ = kSecondGenerationKey;
    return 0;
  }
  if (TryModule(kFirstGenerationModule) ||
      probe_.Probe(ProbeKind::FirstGeneration) == kProbeFound) {
    keyType_ = kFirstGenerationKey;
    return 0;
  }
  return 1;
}

int CP11Wrapper::Enumerate() {
  if (!functions_) return kNoModule;
  tokens_.clear();

  CK_ULONG count = 0;
  // With a null list this call only counts slots holding a token; exactly one is accepted.
  if (Call(functions_->C_GetSlotList, CK_BBOOL{CK_TRUE}, nullptr, &count) != CKR_OK)
    return kTokenCallFailed;
  if (count == 0) return kNoToken;
  if (count > 1) return kSeveralTokens;

  std::vector<CK_SLOT_ID> slots(count);
  CK_ULONG fetched = count;
  // A count that changed between the two calls, such as a second key plugged in, is a failed call.
  if (Call(functions_->C_GetSlotList, CK_BBOOL{CK_TRUE}, slots.data(), &fetched) != CKR_OK ||
      fetched != count)
    return kTokenCallFailed;

  for (CK_SLOT_ID slot : slots) {
    TokenRecord record;
    if (ReadSlot(slot, &record)) tokens_.push_back(std::move(record));
  }
  // Slots whose token vanished or whose information cannot be read are skipped; if none remains,
  // enumeration fails.
  return tokens_.empty() ? kTokenCallFailed : 0;
}

bool CP11Wrapper::ReadSlot(CK_SLOT_ID slot, TokenRecord* record) {
  Padded<CK_SLOT_INFO> slotInfo{};
  if (Call(functions_->C_GetSlotInfo, slot, &slotInfo.info) != CKR_OK ||
      !(slotInfo.info.flags & CKF_TOKEN_PRESENT))
    return false;
  Padded<CK_TOKEN_INFO> tokenInfo{};
  if (Call(functions_->C_GetTokenInfo, slot, &tokenInfo.info) != CKR_OK) return false;

  record->slotId = slot;
  record->slotDescription = TrimmedText(slotInfo.info.slotDescription, sizeof slotInfo.info.slotDescription);
  record->label = TrimmedText(tokenInfo.info.label, sizeof tokenInfo.info.label);
  record->serialNumber = TrimmedText(tokenInfo.info.serialNumber, sizeof tokenInfo.info.serialNumber);
  return true;
}

int CP11Wrapper::CheckUKeyLockState() {
  if (!functions_) return kNoToken;
  if (int enumerated = Enumerate()) return enumerated;
  CK_BYTE info[kPinInfoSize] = {};
  if (Call(auxiliary_->E_GetPinInfo, tokens_.front().slotId, info) != CKR_OK) return kTokenCallFailed;
  // Only the byte at kPinStateByte is read: nonzero gives 1, zero gives 0.
  return info[kPinStateByte] != 0 ? 1 : 0;
}

int CP11Wrapper::CheckCertReg() {
  if (!functions_) return kNoToken;
  if (int enumerated = Enumerate()) return enumerated;

  CK_SESSION_HANDLE session = 0;
  if (Call(functions_->C_OpenSession, tokens_.front().slotId, kSessionFlags, CK_VOID_PTR{nullptr},
           CK_NOTIFY{nullptr}, &session) != CKR_OK)
    return kTokenCallFailed;

  CK_OBJECT_CLASS certificateClass = CKO_CERTIFICATE;
  CK_ATTRIBUTE search[] = {{CKA_CLASS, &certificateClass, sizeof certificateClass}};
  // From here on the session is closed on every path.
  if (Call(functions_->C_FindObjectsInit, session, search, CK_ULONG{1}) != CKR_OK) {
    Call(functions_->C_CloseSession, session);
    return kTokenCallFailed;
  }
  int unregistered = 0;
  int total = CountCertificates(session, &unregistered);
  Call(functions_->C_FindObjectsFinal, session);
  Call(functions_->C_CloseSession, session);

  // A token without certificates is told apart from one whose certificates are all registered.
  // With two certificates, one of them in the store, total is 2 and unregistered is 1, giving 1.
  if (total == 0) return kNoCertificate;
  return unregistered == 0 ? 0 : 1;
}

int CP11Wrapper::CountCertificates(CK_SESSION_HANDLE session, int* unregistered) {
  int total = 0;
  while (true) {
    CK_OBJECT_HANDLE object = 0;
    CK_ULONG found = 0;
    if (Call(functions_->C_FindObjects, session, &object, CK_ULONG{1}, &found) != CKR_OK || found == 0)
      break;
    // The first call with a null buffer asks only for the length; the second fills the buffer.
    CK_ATTRIBUTE value = {CKA_VALUE, nullptr, 0};
    if (Call(functions_->C_GetAttributeValue, session, object, &value, CK_ULONG{1}) != CKR_OK ||
        value.ulValueLen > kMaxCertificateSize)
      break;
    std::vector<uint8_t> certificate(value.ulValueLen);
    value.pValue = certificate.data();
    if (Call(functions_->C_GetAttributeValue, session, object, &value, CK_ULONG{1}) != CKR_OK) break;
    certificate.resize(std::min<CK_ULONG>(value.ulValueLen, certificate.size()));

    ++total;
    // Each certificate counts as unregistered until the store lookup finds it.
    ++*unregistered;
    bool storeOpened = false;
    if (CertificateIsRegistered(certificate, &storeOpened)) --*unregistered;
    // When the store cannot be read the loop stops, leaving this certificate counted as
    // unregistered.
    if (!storeOpened) break;
  }
  return total;
}

int CP11Wrapper::GetUkeySN(int32_t* keyType, char* serial) {
  // The key type is reported even when no module is loaded.
  if (keyType) *keyType = keyType_;
  if (!functions_) return kNoModule;
  if (int enumerated = Enumerate()) return enumerated;
  if (!serial) return kTokenCallFailed;
  const std::string& number = tokens_.front().serialNumber;
  // The serial is cut to kSerialBufferSize - 1 bytes so that the terminator always fits.
  size_t length = std::min(number.size(), kSerialBufferSize - 1);
  std::memcpy(serial, number.data(), length);
  serial[length] = '\0';
  return 0;
}

}  // namespace Vantrel::UKey
