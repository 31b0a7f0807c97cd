// The customer's USB key as the page sees it: its state read through the
// token check library, afresh for every question.
//
// Threads: the job thread only (the token library is not safe for
// concurrent use; the page asks asynchronously, one command at a time).
#pragma once
#include <string>

namespace Vantrel {

class CUSBKey {
 public:
  virtual ~CUSBKey() = default;
  // Reads the key's state into the object; true when its serial number
  // could be read.
  virtual bool Refresh() = 0;
};

class CQuilletUKey : public CUSBKey {
 public:
  bool Refresh() override;

  // "QL1" first generation, "QL2" second generation, empty when none was read.
  const std::string& KeyType() const { return keyType_; }
  bool Connected() const { return connected_; }
  bool NotLocked() const { return notLocked_; }
  bool CertificateValid() const { return certificateValid_; }
  bool CertificateRegistered() const { return certificateRegistered_; }
  const std::string& SerialNumber() const { return serialNumber_; }

 private:
  std::string keyType_;
  bool connected_ = false;
  bool notLocked_ = false;
  bool certificateValid_ = false;
  bool certificateRegistered_ = false;
  std::string serialNumber_;
};

}  // namespace Vantrel
