/*
 * Turns a host text into dotted IPv4 texts: a text with any ASCII letter or non-ASCII character is
 * looked up as a name, and any other text is parsed as an IPv4 address and reverse-resolved.
 */
#include "bankassist/system/host_addresses.h"

#include <algorithm>

#include "platform/resolver.h"
#include "platform/text.h"

namespace Vantrel::System {
namespace {

bool HasLetter(std::wstring_view text) {
  return std::any_of(text.begin(), text.end(), [](wchar_t c) {
    return (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z') || c >= 0x80;
  });
}

}  // namespace

std::vector<std::string> ResolveHostAddresses(std::wstring_view host) {
  std::string narrow = Text::ToUtf8(host);
  std::vector<Net::Ipv4Address> addresses;
  if (HasLetter(host)) {
    addresses = Net::ResolveName(narrow);
  } else if (auto address = Net::ParseIpv4(narrow)) {
    addresses = Net::ResolveAddress(*address);
  }
  std::vector<std::string> texts;
  for (const Net::Ipv4Address& a : addresses) texts.push_back(Net::FormatIpv4(a));
  return texts;
}

}  // namespace Vantrel::System
