#include "bankassist/system/compat_list.h"

#include "platform/text.h"

namespace Vantrel::System {
namespace {

constexpr size_t kHeaderSize = 24;
constexpr size_t kEntryCountOffset = 8;
constexpr size_t kBodyLengthOffset = 12;
constexpr size_t kSecondCountOffset = 20;
constexpr size_t kEntryPrefixSize = 18;   // four words and the 16-bit length
constexpr uint32_t kEntryWord0 = 12;
constexpr uint32_t kStampLow = 0x00000000;
constexpr uint32_t kStampHigh = 0x01CE1A48;   // a fixed time in March 2013
constexpr uint32_t kEntryWord3 = 1;

uint32_t ReadU32(const std::vector<uint8_t>& v, size_t at) {
  return uint32_t(v[at]) | uint32_t(v[at + 1]) << 8 | uint32_t(v[at + 2]) << 16 |
         uint32_t(v[at + 3]) << 24;
}
void WriteU32(std::vector<uint8_t>& v, size_t at, uint32_t x) {
  for (int i = 0; i < 4; ++i) v[at + i] = uint8_t(x >> (8 * i));
}
void AppendU32(std::vector<uint8_t>& v, uint32_t x) {
  for (int i = 0; i < 4; ++i) v.push_back(uint8_t(x >> (8 * i)));
}
void AppendU16(std::vector<uint8_t>& v, uint16_t x) {
  v.push_back(uint8_t(x));
  v.push_back(uint8_t(x >> 8));
}

std::u16string ToUtf16Units(std::wstring_view text) {
  std::vector<uint8_t> bytes = Text::ToUtf16LeZ(text);
  std::u16string units;
  for (size_t i = 0; i + 1 < bytes.size(); i += 2) units.push_back(char16_t(bytes[i] | bytes[i + 1] << 8));
  if (!units.empty() && units.back() == 0) units.pop_back();
  return units;
}

wchar_t Fold(char16_t unit) {
  std::wstring folded = Text::FoldCase(std::wstring(1, wchar_t(unit)));
  return folded.empty() ? wchar_t(unit) : folded[0];
}

// A case-insensitive comparison of at most the entry's length, as a bounded
// wide-string comparison does it: the domain's end counts as a zero unit.
bool EntryMatches(const std::u16string& entry, const std::u16string& domain) {
  // An entry without text names no site; it must not match every domain.
  if (entry.empty()) return false;
  for (size_t i = 0; i < entry.size(); ++i) {
    char16_t a = i < domain.size() ? domain[i] : 0;
    if (Fold(a) != Fold(entry[i])) return false;
    if (a == 0) return true;
  }
  return true;
}

std::vector<uint8_t> NewListHeader() {
  std::vector<uint8_t> v;
  for (uint32_t word : {0x00001F41u, 0xBAAD0853u, 0u, 12u, 1u, 0u}) AppendU32(v, word);
  return v;
}

}  // namespace

std::vector<CompatListEntry> ReadCompatListEntries(const std::vector<uint8_t>& value,
                                                   bool* complete) {
  std::vector<CompatListEntry> entries;
  if (complete) *complete = false;
  if (value.size() < kHeaderSize) return entries;
  uint32_t count = ReadU32(value, kEntryCountOffset);
  size_t at = kHeaderSize;
  for (uint32_t i = 0; i < count; ++i) {
    if (value.size() - at < kEntryPrefixSize) return entries;
    size_t length = size_t(value[at + 16]) | size_t(value[at + 17]) << 8;
    if (value.size() - at - kEntryPrefixSize < 2 * length) return entries;
    CompatListEntry entry;
    entry.offset = at;
    const uint8_t* text = value.data() + at + kEntryPrefixSize;
    for (size_t k = 0; k < length; ++k) entry.domain.push_back(char16_t(text[2 * k] | text[2 * k + 1] << 8));
    entries.push_back(std::move(entry));
    at += kEntryPrefixSize + 2 * length;
  }
  if (complete) *complete = true;
  return entries;
}

bool CompatListContains(const std::vector<uint8_t>& value, std::wstring_view domain) {
  std::u16string units = ToUtf16Units(domain);
  for (const CompatListEntry& entry : ReadCompatListEntries(value)) {
    if (EntryMatches(entry.domain, units)) return true;
  }
  return false;
}

std::vector<uint8_t> CompatListWithDomain(const std::vector<uint8_t>& value,
                                          std::wstring_view domain) {
  bool complete = false;
  std::vector<CompatListEntry> entries = ReadCompatListEntries(value, &complete);
  std::vector<uint8_t> list;
  size_t end = kHeaderSize;
  if (!entries.empty()) end = entries.back().offset + kEntryPrefixSize + 2 * entries.back().domain.size();
  if (value.size() < kHeaderSize) {
    list = NewListHeader();
  } else if (complete && end == value.size()) {
    list = value;
  } else {
    // Counts that run past the end, or bytes after the counted entries (an
    // entry appended behind them would never be found): keep the header and
    // the whole entries, and make the counters describe exactly those.
    list.assign(value.begin(), value.begin() + end);
    WriteU32(list, kEntryCountOffset, uint32_t(entries.size()));
    WriteU32(list, kBodyLengthOffset, uint32_t(end - kBodyLengthOffset));
  }
  std::u16string units = ToUtf16Units(domain);
  uint16_t length = uint16_t(units.size());   // the format keeps 16 bits of it
  WriteU32(list, kEntryCountOffset, ReadU32(list, kEntryCountOffset) + 1);
  WriteU32(list, kSecondCountOffset, ReadU32(list, kSecondCountOffset) + 1);
  WriteU32(list, kBodyLengthOffset,
           ReadU32(list, kBodyLengthOffset) + uint32_t(kEntryPrefixSize + 2 * length));
  for (uint32_t word : {kEntryWord0, kStampLow, kStampHigh, kEntryWord3}) AppendU32(list, word);
  AppendU16(list, length);
  for (size_t i = 0; i < length; ++i) AppendU16(list, units[i]);
  return list;
}

}  // namespace Vantrel::System
