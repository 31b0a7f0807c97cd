// Splitting absolute http and https URLs the way the agent needs them, with
// the size limits of the buffers the agent splits into.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace Vantrel::Network {

// Room, in characters and counting the terminating zero, that each part of a
// URL may take; a part that does not fit makes the URL unusable.
inline constexpr size_t kSchemeRoom = 10;
inline constexpr size_t kHostRoom = 100;
inline constexpr size_t kPathRoom = 512;
inline constexpr size_t kExtraRoom = 512;

struct UrlParts {
  std::wstring scheme;  // as written, "http" or "https" in any case
  std::wstring host;    // as written; an IPv6 address keeps its brackets
  uint16_t port = 0;    // the scheme's default when none is written
  std::wstring path;    // "/" when none is written
  std::wstring extra;   // query and fragment with their '?' and '#'
  bool secure = false;  // https
};

// True when `url` begins with "http://" or "https://", in any letter case.
bool IsAbsoluteHttpUrl(std::wstring_view url);

// Splits an absolute http or https URL; false when it cannot be split or a
// part does not fit its room.
bool SplitUrl(std::wstring_view url, UrlParts* parts);

}  // namespace Vantrel::Network
