// The current user's personal certificate store "MY" as the registry keeps
// it (Software\Microsoft\SystemCertificates\MY\Certificates\<SHA-1>, value
// "Blob"), read for the exact encoded bytes of each certificate.
//
// Threads: any.
#pragma once
#include <cstdint>
#include <span>
#include <vector>

#include "platform/winerror.h"

namespace Vantrel::UKey {

// The encoded certificate a Blob value holds: the certificate element of a
// serialized store entry (elements of id, 1, length, data; the certificate
// has id 32), or the value itself when it is no such entry.
std::vector<uint8_t> CertificateFromBlob(std::span<const uint8_t> blob);

// ERROR_SUCCESS with the store's certificates, in store order; a store the
// user does not have yet is empty. An error when the store cannot be opened.
LSTATUS ReadPersonalCertificates(std::vector<std::vector<uint8_t>>* certificates);

}  // namespace Vantrel::UKey
