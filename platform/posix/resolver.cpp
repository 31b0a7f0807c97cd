// POSIX backend of platform/resolver.h: getaddrinfo and gethostbyaddr_r, or
// the sysroot's hosts file when a sysroot is set.
#include "platform/resolver.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <sys/socket.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <sstream>

#include "platform/paths.h"
#include "platform/text.h"

namespace Vantrel::Net {
namespace {

// Copies the four bytes of s_addr as stored, which is network order, so element 0 is the first
// dotted part; FormatIpv4 prints the elements in that order.
Ipv4Address FromInAddr(const in_addr& a) {
  Ipv4Address out;
  std::memcpy(out.data(), &a.s_addr, 4);
  return out;
}

// A linear search keeps first-seen order and drops repeats, so an address listed twice appears
// once.
void AddUnique(std::vector<Ipv4Address>* list, const Ipv4Address& a) {
  if (std::find(list->begin(), list->end(), a) == list->end()) list->push_back(a);
}

// Lines of a hosts file: an address, then names, then an optional comment.
template <typename Visit>
void ForEachHostsLine(Visit visit) {
  std::ifstream file(Paths::SystemPath("/etc/hosts"));
  std::string line;
  while (std::getline(file, line)) {
    // Cuts at the first '#', so a line that is all comment is left empty and is skipped below.
    line = line.substr(0, line.find('#'));
    std::istringstream words(line);
    std::string address, name;
    if (!(words >> address)) continue;
    in_addr a;
    // Only IPv4 addresses pass inet_pton here, so an IPv6 line such as "::1 localhost" is skipped.
    if (inet_pton(AF_INET, address.c_str(), &a) != 1) continue;
    std::vector<std::string> names;
    while (words >> name) names.push_back(name);
    visit(FromInAddr(a), names);
  }
}

std::vector<Ipv4Address> ResolveNameInSysroot(std::string_view host) {
  std::vector<Ipv4Address> found;
  // Both sides are case-folded wide text, so "LocalHost" matches a hosts entry "localhost".
  std::wstring wanted = Text::FoldCase(Text::FromUtf8(host));
  ForEachHostsLine([&](const Ipv4Address& a, const std::vector<std::string>& names) {
    for (const std::string& n : names) {
      if (Text::FoldCase(Text::FromUtf8(n)) == wanted) AddUnique(&found, a);
    }
  });
  return found;
}

}  // namespace

std::optional<Ipv4Address> ParseIpv4(std::string_view text) {
  in_addr a;
  if (inet_aton(std::string(text).c_str(), &a) == 0) return std::nullopt;
  return FromInAddr(a);
}

std::string FormatIpv4(const Ipv4Address& a) {
  return std::to_string(a[0]) + "." + std::to_string(a[1]) + "." + std::to_string(a[2]) + "." +
         std::to_string(a[3]);
}

std::vector<Ipv4Address> ResolveName(std::string_view host) {
  // With a sysroot set, only the sysroot's hosts file answers and the system resolver is never
  // asked.
  if (!Paths::SysRoot().empty()) return ResolveNameInSysroot(host);
  std::vector<Ipv4Address> found;
  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* result = nullptr;
  // Any lookup failure yields an empty list rather than an error.
  if (getaddrinfo(std::string(host).c_str(), nullptr, &hints, &result) != 0) return found;
  for (addrinfo* p = result; p; p = p->ai_next) {
    if (p->ai_family == AF_INET) AddUnique(&found, FromInAddr(reinterpret_cast<sockaddr_in*>(p->ai_addr)->sin_addr));
  }
  freeaddrinfo(result);
  return found;
}

std::vector<Ipv4Address> ResolveAddress(const Ipv4Address& address) {
  std::vector<Ipv4Address> found;
  if (!Paths::SysRoot().empty()) {
    ForEachHostsLine([&](const Ipv4Address& a, const std::vector<std::string>& names) {
      // A match gives back the queried address itself, and only when the hosts line names at least
      // one host.
      if (a == address && !names.empty()) AddUnique(&found, a);
    });
    return found;
  }
  hostent entry, *result = nullptr;
  std::vector<char> buffer(8192);
  int error = 0;
  for (;;) {
    int rc = gethostbyaddr_r(address.data(), 4, AF_INET, &entry, buffer.data(), buffer.size(), &result, &error);
    // The buffer doubles on ERANGE from 8192 bytes until it reaches 1 MiB (1048576); a further
    // ERANGE at that size ends the loop, and the list stays empty if result is still null.
    if (rc == ERANGE && buffer.size() < (1u << 20)) {
      buffer.resize(buffer.size() * 2);
      continue;
    }
    break;
  }
  // The entry must carry 4-byte IPv4 addresses before each is copied into an Ipv4Address.
  if (!result || result->h_addrtype != AF_INET || result->h_length != 4) return found;
  for (char** p = result->h_addr_list; *p; ++p) {
    Ipv4Address a;
    std::memcpy(a.data(), *p, 4);
    AddUnique(&found, a);
  }
  return found;
}

}  // namespace Vantrel::Net
