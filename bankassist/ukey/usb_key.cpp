#include "bankassist/ukey/usb_key.h"

#include <cstring>

#include "ukeyprobe/ukeyprobe.h"

namespace Vantrel {

bool CQuilletUKey::Refresh() {
  // The first call also loads the key's module for the calls after it.
  connected_ = CheckUKeyState() == 0;
  notLocked_ = CheckUKeyLockState() == 1;
  certificateValid_ = CheckCertVal() == 0;
  certificateRegistered_ = CheckCertReg() == 0;

  int32_t type = 0;
  char serial[20] = {};  // more than the 17 bytes the library may write
  if (GetUkeySN(&type, serial) != 0) {
    keyType_.clear();
    serialNumber_.clear();
    return false;
  }
  if (type == 1) keyType_ = "QL1";
  else if (type == 2) keyType_ = "QL2";
  serialNumber_.assign(serial, strnlen(serial, sizeof serial));
  return true;
}

}  // namespace Vantrel
