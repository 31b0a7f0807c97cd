// The resource archive format and lookups, shared by every platform; only
// where the archive sits in a program file belongs to the backend.
//
// Archive: "VRES", version (u32), entry count (u32), then per entry its type
// and name (each: u8 0 + u16 number, or u8 1 + u32 length + UTF-8 text), the
// data length (u32) and the data. All numbers little-endian.
#include "platform/resources.h"

#include <cwctype>

#include "platform/text.h"

namespace Vantrel::Platform {
namespace {

constexpr std::string_view kMagic = "VRES";
constexpr uint32_t kVersion = 1;

// Writes the low `bytes` bytes of value, least significant first, and drops the higher ones. For
// example, 0x1234 with 2 bytes gives 34 12.
void PutNumber(std::string* out, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) *out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

// A number is written as tag 0 and two bytes. A text is written as tag 1, its UTF-8 byte length in
// four bytes, then the bytes.
void PutId(std::string* out, const ResourceId& id) {
  if (id.IsNumber()) {
    *out += '\0';
    PutNumber(out, id.Number(), 2);
    return;
  }
  std::string text = Text::ToUtf8(id.Text());
  *out += '\1';
  PutNumber(out, static_cast<uint32_t>(text.size()), 4);
  *out += text;
}

// Reads numbers and slices in sequence. Each read first checks the bytes remaining and fails on
// short input without moving on. position_ never passes the end, so the subtraction cannot wrap.
class Reader {
 public:
  explicit Reader(std::string_view bytes) : bytes_(bytes) {}
  bool Number(uint32_t* value, int bytes) {
    if (bytes_.size() - position_ < static_cast<size_t>(bytes)) return false;
    *value = 0;
    for (int i = 0; i < bytes; ++i)
      *value |= static_cast<uint32_t>(static_cast<uint8_t>(bytes_[position_++])) << (8 * i);
    return true;
  }
  bool Bytes(size_t length, std::string_view* out) {
    if (bytes_.size() - position_ < length) return false;
    *out = bytes_.substr(position_, length);
    position_ += length;
    return true;
  }
  // Tags other than 0 and 1 make the whole archive unreadable.
  std::optional<ResourceId> Id() {
    uint32_t kind = 0, value = 0;
    if (!Number(&kind, 1)) return std::nullopt;
    if (kind == 0) {
      if (!Number(&value, 2)) return std::nullopt;
      return ResourceId(static_cast<uint16_t>(value));
    }
    std::string_view text;
    if (kind != 1 || !Number(&value, 4) || !Bytes(value, &text)) return std::nullopt;
    return ResourceId(Text::FromUtf8(text));
  }
  bool AtEnd() const { return position_ == bytes_.size(); }

 private:
  std::string_view bytes_;
  size_t position_ = 0;
};

}  // namespace

// "#123" becomes the number 123. "#", "#12a" and "#70000" stay text and are uppercased, so "abc"
// and "ABC" name the same resource.
ResourceId::ResourceId(std::wstring_view text) {
  if (text.size() > 1 && text.front() == L'#') {
    uint32_t value = 0;
    bool digits = true;
    for (wchar_t c : text.substr(1)) {
      // Once value passes 0xFFFF, digits stays false, so a later wrap-around of value cannot let a
      // long digit string through.
      digits = digits && c >= L'0' && c <= L'9' && value <= 0xFFFF;
      value = value * 10 + static_cast<uint32_t>(c - L'0');
    }
    if (digits && value <= 0xFFFF) {
      number_ = static_cast<uint16_t>(value);
      return;
    }
  }
  for (wchar_t c : text) text_ += static_cast<wchar_t>(std::towupper(static_cast<wint_t>(c)));
}

bool ResourceId::operator==(const ResourceId& other) const {
  // A number never equals a text, even one that looks like "#5".
  if (IsNumber() || other.IsNumber()) return IsNumber() == other.IsNumber() && Number() == other.Number();
  return text_ == other.text_;
}

std::string PackResources(const std::vector<ResourceEntry>& entries) {
  std::string out(kMagic);
  PutNumber(&out, kVersion, 4);
  PutNumber(&out, static_cast<uint32_t>(entries.size()), 4);
  for (const auto& entry : entries) {
    PutId(&out, entry.type);
    PutId(&out, entry.name);
    PutNumber(&out, static_cast<uint32_t>(entry.data.size()), 4);
    out += entry.data;
  }
  return out;
}

std::optional<std::vector<ResourceEntry>> UnpackResources(std::string_view archive) {
  // A shorter archive yields a shorter prefix, which fails this comparison as well.
  if (archive.substr(0, kMagic.size()) != kMagic) return std::nullopt;
  Reader reader(archive.substr(kMagic.size()));
  uint32_t version = 0, count = 0;
  // Only version 1 is read. Any other version rejects the archive.
  if (!reader.Number(&version, 4) || version != kVersion || !reader.Number(&count, 4))
    return std::nullopt;
  std::vector<ResourceEntry> entries;
  for (uint32_t i = 0; i < count; ++i) {
    auto type = reader.Id();
    if (!type) return std::nullopt;
    auto name = reader.Id();
    uint32_t size = 0;
    std::string_view data;
    if (!name || !reader.Number(&size, 4) || !reader.Bytes(size, &data)) return std::nullopt;
    entries.push_back({*type, *name, std::string(data)});
  }
  // Bytes left after the last entry reject the whole archive, as a short one does.
  if (!reader.AtEnd()) return std::nullopt;
  return entries;
}

const std::string* ResourceModule::Find(const ResourceId& type, const ResourceId& name) const {
  // A linear search in stored order; with duplicate type and name, the first entry wins.
  for (const auto& entry : entries_)
    if (entry.type == type && entry.name == name) return &entry.data;
  return nullptr;
}

std::optional<std::wstring> ResourceModule::LoadString(uint16_t id) const {
  // The data found under the string type and the number id is decoded as UTF-8.
  const std::string* text = Find(RT_STRING, id);
  if (!text) return std::nullopt;
  return Text::FromUtf8(*text);
}

}  // namespace Vantrel::Platform
