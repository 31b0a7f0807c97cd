// The connection test: can a connection be made to a URL's host and port
// right now? For https the TLS handshake, with the server's certificate
// checked against the system's trust store, is part of the test.
//
// Threads: any; the call blocks for at most the time-out.
#pragma once
#include <string_view>

namespace Vantrel::Net {

// True when a TCP connection (and for https a TLS session) to the URL's host
// and port was established. No request is sent; proxies are not used, the
// way a direct connection test reaches the site itself.
bool CheckConnection(std::wstring_view url, int timeoutMs = 15000);

}  // namespace Vantrel::Net
