// The CA certificates the "cfca" kind adds when they are missing, as DER
// bytes built into the program, in the order of the kind's table: CFCA Root
// CA, CFCA Policy CA, CFCA Operation CA, CFCA Operation CA1, CFCA Operation
// CA2. Files that are not published where the program is built are stand-ins
// with the same subjects and issuers.
#pragma once
#include <cstdint>
#include <span>

namespace Vantrel::Assistant {

std::span<const std::span<const uint8_t>> CarriedCfcaCertificates();

}  // namespace Vantrel::Assistant
