// Self-signed certificates with a chosen subject, made with OpenSSL, for the
// certificate-store tests.
#pragma once
#include <openssl/evp.h>
#include <openssl/x509.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace Vantrel::Testing {

// `subject`: (short name, value) pairs in order, e.g. {{"C","CN"},{"O","X"}}.
inline std::vector<uint8_t> MakeCertificate(const std::vector<std::pair<std::string, std::string>>& subject,
                                            long serial = 1) {
  EVP_PKEY* key = EVP_EC_gen("P-256");
  X509* x = X509_new();
  ASN1_INTEGER_set(X509_get_serialNumber(x), serial);
  X509_gmtime_adj(X509_getm_notBefore(x), 0);
  X509_gmtime_adj(X509_getm_notAfter(x), 3600);
  X509_NAME* name = X509_get_subject_name(x);
  for (const auto& [field, value] : subject) {
    X509_NAME_add_entry_by_txt(name, field.c_str(), MBSTRING_UTF8,
                               reinterpret_cast<const unsigned char*>(value.c_str()), -1, -1, 0);
  }
  X509_set_issuer_name(x, name);
  X509_set_pubkey(x, key);
  X509_sign(x, key, EVP_sha256());
  unsigned char* der = nullptr;
  int size = i2d_X509(x, &der);
  std::vector<uint8_t> bytes(der, der + size);
  OPENSSL_free(der);
  X509_free(x);
  EVP_PKEY_free(key);
  return bytes;
}

}  // namespace Vantrel::Testing
