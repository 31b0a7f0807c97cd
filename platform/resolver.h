// Name resolution to IPv4 addresses with the system's resolver. Under a
// sysroot (VANTREL_SYSROOT) the resolver answers from the sysroot's
// etc/hosts alone, so that tests never depend on the machine's network.
//
// Threads: any.
#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Vantrel::Net {

using Ipv4Address = std::array<uint8_t, 4>;

// A dotted address as the classic address parser reads it (also "127.1" and
// octal or hexadecimal parts); nothing for a text that is no address.
std::optional<Ipv4Address> ParseIpv4(std::string_view text);
std::string FormatIpv4(const Ipv4Address& address);

// The host's IPv4 addresses in the resolver's order, without repeats; empty
// when it does not resolve.
std::vector<Ipv4Address> ResolveName(std::string_view host);
// The address list of the host entry that a reverse lookup of `address`
// finds; empty when the address has no name.
std::vector<Ipv4Address> ResolveAddress(const Ipv4Address& address);

}  // namespace Vantrel::Net
