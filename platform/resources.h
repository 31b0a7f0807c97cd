// Resources stored in a program file: the program's own (its page, strings
// and icon) and those of another program file opened as a resource module,
// found by type and name, either of which is a number or a text. Texts
// compare without regard to case; the text "#129" is the number 129.
//
// Threads: any. A module is read-only once opened.
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Vantrel::Platform {

// Resource types as Windows numbers them.
inline constexpr uint16_t RT_ICON = 3;
inline constexpr uint16_t RT_MENU = 4;
inline constexpr uint16_t RT_STRING = 6;
inline constexpr uint16_t RT_GROUP_ICON = 14;
inline constexpr uint16_t RT_HTML = 23;
inline constexpr uint16_t RT_MANIFEST = 24;

class ResourceId {
 public:
  ResourceId(uint16_t number) : number_(number) {}  // NOLINT: numbers convert
  ResourceId(std::wstring_view text);               // NOLINT: texts convert
  ResourceId(const wchar_t* text) : ResourceId(std::wstring_view(text)) {}  // NOLINT
  ResourceId(const std::wstring& text) : ResourceId(std::wstring_view(text)) {}  // NOLINT

  bool IsNumber() const { return number_.has_value(); }
  uint16_t Number() const { return number_.value_or(0); }
  const std::wstring& Text() const { return text_; }  // upper-cased
  bool operator==(const ResourceId& other) const;

 private:
  std::optional<uint16_t> number_;
  std::wstring text_;
};

struct ResourceEntry {
  ResourceId type;
  ResourceId name;
  std::string data;
};

// The archive that holds a program's resources: a byte string that every
// platform stores in its program files in its own way.
std::string PackResources(const std::vector<ResourceEntry>& entries);
// Null when the bytes are not a whole, well-formed archive.
std::optional<std::vector<ResourceEntry>> UnpackResources(std::string_view archive);

class ResourceModule {
 public:
  explicit ResourceModule(std::vector<ResourceEntry> entries) : entries_(std::move(entries)) {}

  // Another program file's resources; null when the file cannot be read or
  // holds none. Paths are UTF-8.
  static std::unique_ptr<ResourceModule> Open(const std::string& programPath);
  // This program's own resources; null when it carries none.
  static const ResourceModule* Self();

  // The resource's bytes, null when there is none of that type and name.
  const std::string* Find(const ResourceId& type, const ResourceId& name) const;
  // A string of the string table (RT_STRING, stored as UTF-8).
  std::optional<std::wstring> LoadString(uint16_t id) const;
  const std::vector<ResourceEntry>& Entries() const { return entries_; }

 private:
  std::vector<ResourceEntry> entries_;
};

}  // namespace Vantrel::Platform
