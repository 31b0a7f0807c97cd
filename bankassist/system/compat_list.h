// The browser's own compatibility-view list: one REG_BINARY value holding a
// 24-byte header and packed entries of (prefix, 16-bit length, UTF-16 domain).
//
// The byte-level functions work on a value already read and are what the
// registry functions below use; they are separate so that malformed values
// can be examined without a registry.
//
// Threads: any; the registry functions do an unguarded read-modify-write, as
// the browser itself may rewrite the value at any time.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Vantrel::System {

// One entry as the list holds it.
struct CompatListEntry {
  size_t offset = 0;         // where the entry starts in the value
  std::u16string domain;     // L code units, no terminating zero
};

// The entries that lie wholly inside the value, in order. The walk stops at
// the count the header gives or at the end of the value, whichever comes
// first; `complete` (optional) tells whether all counted entries were there.
std::vector<CompatListEntry> ReadCompatListEntries(const std::vector<uint8_t>& value,
                                                   bool* complete = nullptr);

// True when an entry's text, compared without regard to case over the
// entry's own length, equals the start of `domain`.
bool CompatListContains(const std::vector<uint8_t>& value, std::wstring_view domain);

// The value with `domain` appended. A value without a readable header starts
// a new list; a value whose counts run past its end keeps the entries that
// could be read.
std::vector<uint8_t> CompatListWithDomain(const std::vector<uint8_t>& value,
                                          std::wstring_view domain);

// The registry side: HKCU first, then HKLM for reading; writes go to HKCU.
bool IsInCompatibilityList(std::wstring_view domain);
bool AddToCompatibilityList(std::wstring_view domain);

}  // namespace Vantrel::System
