// Certificates in the current user's system stores and the CA certificates
// the program carries.
//
// Threads: any (the UI thread and the job thread call these); no state.
#pragma once
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/certstore.h"
#include "platform/winerror.h"

namespace Vantrel::System {

// How FindCertificate matches a certificate, beyond the subject-string search.
enum CertMatchKind : int {
  kMatchSubjectString = 0,   // the subject contains the name
  kMatchCommonName = 1,      // ... and its common name equals the name
  kMatchOrganization = 2,    // ... and its organisation equals the name
};

inline constexpr HRESULT E_ABORT = static_cast<HRESULT>(0x80004004u);

// 0 when a certificate matches, E_FAIL otherwise. Takes the store and closes
// it, whatever the outcome.
HRESULT FindCertificate(std::wstring_view name, int matchKind, std::unique_ptr<Cert::Store> store);

// True when the certificate's first subject attribute `oid` equals `text`
// exactly (case-sensitively); false when it has no such attribute.
bool CertNameAttributeEquals(const Cert::Certificate& certificate, std::string_view oid,
                             std::wstring_view text);

// Adds (or replaces) a DER certificate: 0, E_ABORT when the user declined,
// E_FAIL otherwise. Takes the store and closes it.
HRESULT AddEncodedCertificate(const std::vector<uint8_t>& der, std::unique_ptr<Cert::Store> store);

// The bytes of the program's certificate resource of that name (type "CER"),
// or nothing when there is none.
std::vector<uint8_t> LoadCertificateResource(std::wstring_view resourceName);

}  // namespace Vantrel::System
