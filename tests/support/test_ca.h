// A certificate authority made at run time for one test: its certificate,
// and a server certificate for 127.0.0.1 and localhost that it signed, as PEM
// files. Nothing is added to the system's trusted store; a test trusts the CA
// only through the CA-file setting of the client it tests.
#pragma once
#include <string>

namespace Vantrel::Testing {

struct TestCertificates {
  std::string caFile;    // the CA's certificate (PEM)
  std::string certFile;  // the server's certificate (PEM)
  std::string keyFile;   // the server's private key (PEM)
};

// Writes the three files into `folder` (which must exist), numbered per
// call. Each call makes a new, unrelated CA named `caName`. Throws std::runtime_error
// when OpenSSL fails.
TestCertificates MakeTestCertificates(const std::string& folder,
                                      const std::string& caName = "Vantrel Test CA");

}  // namespace Vantrel::Testing
