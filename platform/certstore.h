// The current user's system certificate stores ("ROOT", "CA", "MY") with the
// operations the system performs on them: a subject-string search, reading a
// subject attribute, and adding an encoded certificate.
//
// Threads: any; a Store object is used by one thread at a time.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/winerror.h"

namespace Vantrel::Cert {

inline constexpr LSTATUS ERROR_CANCELLED = 1223;   // the user declined the addition

// One certificate of a store: its DER bytes.
struct Certificate {
  std::vector<uint8_t> der;
};

class Store {
 public:
  virtual ~Store() = default;
  // Certificates whose subject, written as its attribute values joined by
  // ", " in encoded order, contains `text` without regard to case. In store
  // order.
  virtual std::vector<Certificate> FindBySubjectString(std::wstring_view text) const = 0;
  // Adds or replaces (same SHA-1) a DER certificate. ERROR_INVALID_DATA when
  // the bytes are not one whole X.509 certificate; ERROR_CANCELLED when the
  // user declined.
  virtual LSTATUS AddEncoded(const uint8_t* der, size_t size) = 0;
  // All certificates, in store order.
  virtual std::vector<Certificate> All() const = 0;
};

// The current user's system store of that name; null when it cannot be opened.
std::unique_ptr<Store> OpenSystemStore(std::wstring_view name);

// The value of the first subject attribute with object identifier `oid`
// ("2.5.4.3"), or empty when the certificate has none or does not parse.
std::wstring SubjectAttribute(const Certificate& certificate, std::string_view oid);
// The subject as its attribute values joined by ", " (the simple name form).
std::wstring SubjectSimpleName(const Certificate& certificate);
// Upper-case hexadecimal SHA-1 of the DER bytes.
std::string Sha1Thumbprint(const Certificate& certificate);

}  // namespace Vantrel::Cert
