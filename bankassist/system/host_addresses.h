// Name resolution as the "dns" checks use it.
//
// Threads: any; no state.
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace Vantrel::System {

// The host's IPv4 addresses as dotted texts. A text with any letter is a
// name; otherwise it is read as a dotted address and the addresses of its
// reverse lookup are returned (none when it is no valid address).
std::vector<std::string> ResolveHostAddresses(std::wstring_view host);

}  // namespace Vantrel::System
