/*
 * Searches certificate stores and adds certificates to them, with the store passed in by the
 * caller. Each function takes ownership of its store, so the store is released when the function
 * returns on any path. FindCertificate narrows the store's subject-string search by comparing the
 * common-name or organisation attribute through CertNameAttributeEquals.
 */
#include "bankassist/system/cert_stores.h"

namespace Vantrel::System {
namespace {
constexpr char kCommonNameOid[] = "2.5.4.3";
constexpr char kOrganizationOid[] = "2.5.4.10";
}  // namespace

HRESULT FindCertificate(std::wstring_view name, int matchKind, std::unique_ptr<Cert::Store> store) {
  if (!store) return E_FAIL;
  for (const Cert::Certificate& candidate : store->FindBySubjectString(name)) {
    // Match kinds other than 1 and 2 (0, or an unknown value such as 7) accept the first
    // subject-string hit.
    if (matchKind == kMatchCommonName && !CertNameAttributeEquals(candidate, kCommonNameOid, name)) continue;
    if (matchKind == kMatchOrganization && !CertNameAttributeEquals(candidate, kOrganizationOid, name)) continue;
    return S_OK;
  }
  return E_FAIL;
}

bool CertNameAttributeEquals(const Cert::Certificate& certificate, std::string_view oid, std::wstring_view text) {
  std::wstring value = Cert::SubjectAttribute(certificate, oid);
  // An absent or empty attribute never matches, even when the name searched for is empty.
  return !value.empty() && value == text;
}

HRESULT AddEncodedCertificate(const std::vector<uint8_t>& der, std::unique_ptr<Cert::Store> store) {
  if (!store) return E_FAIL;
  LSTATUS status = store->AddEncoded(der.data(), der.size());
  if (status == ERROR_SUCCESS) return S_OK;
  // Only a cancelled add maps to E_ABORT; every other failure status becomes E_FAIL.
  return status == Cert::ERROR_CANCELLED ? E_ABORT : E_FAIL;
}

}  // namespace Vantrel::System
