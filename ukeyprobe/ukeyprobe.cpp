// The library's five exports over one process-wide token wrapper.
#include "ukeyprobe/ukeyprobe.h"

#include "ukeyprobe/certval.h"
#include "ukeyprobe/p11wrapper.h"

#define UKEYPROBE_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

Vantrel::UKey::CP11Wrapper& Wrapper() {
  // Lives until the library is unloaded; its destructor unloads the module.
  static Vantrel::UKey::CP11Wrapper wrapper(Vantrel::Platform::Hid::SystemBus(),
                                           Vantrel::UKey::BuiltInHandshakeKeys());
  return wrapper;
}

}  // namespace

UKEYPROBE_EXPORT int32_t CheckUKeyState(void) { return Wrapper().CheckUKeyState(); }

UKEYPROBE_EXPORT int32_t CheckUKeyLockState(void) { return Wrapper().CheckUKeyLockState(); }

UKEYPROBE_EXPORT int32_t CheckCertVal(void) { return Vantrel::UKey::CheckCaCertificates(); }

UKEYPROBE_EXPORT int32_t CheckCertReg(void) { return Wrapper().CheckCertReg(); }

UKEYPROBE_EXPORT int32_t GetUkeySN(int32_t* keyType, char* serial) {
  return Wrapper().GetUkeySN(keyType, serial);
}
