#include "tests/support/test_ca.h"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <cstdio>
#include <memory>
#include <stdexcept>

namespace Vantrel::Testing {
namespace {

struct KeyFree {
  void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct CertFree {
  void operator()(X509* cert) const { X509_free(cert); }
};
using Key = std::unique_ptr<EVP_PKEY, KeyFree>;
using Cert = std::unique_ptr<X509, CertFree>;

void Require(bool ok, const char* what) {
  if (!ok) throw std::runtime_error(std::string("test CA: ") + what);
}

Key NewKey() {
  Key key(EVP_EC_gen("P-256"));
  Require(key != nullptr, "key generation");
  return key;
}

void AddExtension(X509* cert, X509* issuer, int nid, const char* value) {
  X509V3_CTX context;
  X509V3_set_ctx_nodb(&context);
  // The issuer goes into the context because the authority key identifier extension reads the
  // issuer's subject key identifier.
  X509V3_set_ctx(&context, issuer, cert, nullptr, nullptr, 0);
  X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value);
  Require(extension != nullptr, "extension");
  // X509_add_ext keeps its own copy, so the local extension is freed right after.
  X509_add_ext(cert, extension, -1);
  X509_EXTENSION_free(extension);
}

Cert NewCertificate(EVP_PKEY* key, const std::string& commonName, long serial) {
  Cert cert(X509_new());
  Require(cert != nullptr, "certificate");
  // The version field counts from zero, so 2 means an X.509 v3 certificate, the version that
  // carries extensions.
  X509_set_version(cert.get(), 2);
  ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), serial);
  // Valid from one hour ago to seven days ahead, so a small clock difference does not make a fresh
  // certificate not yet valid.
  X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600);
  X509_gmtime_adj(X509_getm_notAfter(cert.get()), 7L * 24 * 3600);
  X509_set_pubkey(cert.get(), key);
  X509_NAME* name = X509_get_subject_name(cert.get());
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_UTF8,
                             reinterpret_cast<const unsigned char*>(commonName.c_str()), -1, -1, 0);
  return cert;
}

void Sign(X509* cert, X509* issuer, EVP_PKEY* issuerKey) {
  // The issuer name is set before signing because the signature covers it.
  X509_set_issuer_name(cert, X509_get_subject_name(issuer));
  Require(X509_sign(cert, issuerKey, EVP_sha256()) > 0, "signature");
}

void WritePem(const std::string& path, X509* cert, EVP_PKEY* key) {
  FILE* file = std::fopen(path.c_str(), "w");
  Require(file != nullptr, "open PEM file");
  // A certificate is written when one is given, else the key, with no cipher and so no passphrase.
  bool ok = cert ? PEM_write_X509(file, cert) == 1
                 : PEM_write_PrivateKey(file, key, nullptr, nullptr, 0, nullptr, nullptr) == 1;
  std::fclose(file);
  Require(ok, "write PEM file");
}

}  // namespace

TestCertificates MakeTestCertificates(const std::string& folder, const std::string& caName) {
  // Serials are shared by every call in the process: the first call signs serials 1 and 2 and
  // names its files with 3, the second signs 3 and 4 and uses 5.
  static long serial = 1;
  Key caKey = NewKey();
  Cert ca = NewCertificate(caKey.get(), caName, serial++);
  X509_set_issuer_name(ca.get(), X509_get_subject_name(ca.get()));
  AddExtension(ca.get(), ca.get(), NID_basic_constraints, "critical,CA:TRUE");
  AddExtension(ca.get(), ca.get(), NID_key_usage, "critical,keyCertSign,cRLSign");
  // The subject key identifier must exist before the server's authority key identifier ("keyid")
  // below reads it.
  AddExtension(ca.get(), ca.get(), NID_subject_key_identifier, "hash");
  Sign(ca.get(), ca.get(), caKey.get());

  Key serverKey = NewKey();
  Cert server = NewCertificate(serverKey.get(), "127.0.0.1", serial++);
  AddExtension(server.get(), ca.get(), NID_basic_constraints, "critical,CA:FALSE");
  AddExtension(server.get(), ca.get(), NID_ext_key_usage, "serverAuth");
  AddExtension(server.get(), ca.get(), NID_subject_alt_name, "IP:127.0.0.1,DNS:localhost");
  AddExtension(server.get(), ca.get(), NID_authority_key_identifier, "keyid");
  Sign(server.get(), ca.get(), caKey.get());

  TestCertificates files{folder + "/ca-" + std::to_string(serial) + ".pem",
                         folder + "/server-" + std::to_string(serial) + ".pem",
                         folder + "/server-key-" + std::to_string(serial) + ".pem"};
  WritePem(files.caFile, ca.get(), nullptr);
  WritePem(files.certFile, server.get(), nullptr);
  WritePem(files.keyFile, nullptr, serverKey.get());
  return files;
}

}  // namespace Vantrel::Testing
