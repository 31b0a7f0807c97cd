// The configuration model: what the configuration documents read so far say
// the assistant checks and installs. Every accepted document adds to it; it
// is never cleared.
//
// Threads: no lock. Filled and used by the job thread; the UI thread's
// synchronous commands read it after the page has loaded the configuration.
#pragma once
#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace Vantrel::Assistant {

// Attribute names are lower case (ASCII letters); values are UTF-8.
using AttributeMap = std::map<std::string, std::string, std::less<>>;

struct ConfigEntry {
  // 0 when read; then the result code of its last check or repair.
  int32_t status = 0;
  std::string text;  // the element's character data, not trimmed
  AttributeMap attributes;
};

struct ConfigGroup {
  std::string type;  // the check-fix kind's type name
  std::vector<ConfigEntry> entries;
};

// An installable item; the assistant's own update has the same shape.
struct ConfigItem {
  AttributeMap attributes;
  std::vector<ConfigEntry> detects;
  std::vector<ConfigEntry> installers;
};

// The content of one accepted document, before it joins the model.
struct ConfigDocument {
  std::string baseUrl;
  std::vector<ConfigGroup> groups;  // one per config element, in order
  std::vector<std::pair<std::string, std::string>> data;  // in order
  std::vector<ConfigItem> items;
  std::vector<ConfigItem> appInfos;  // one per appinfo element, in order
};

class ConfigModel {
 public:
  // Reads one configuration document (UTF-8 whatever it declares). False
  // when it is rejected (not well-formed, root not "checkitems", unsafe
  // entities); the model is then unchanged.
  bool Read(std::string_view document);
  // Adds an accepted document's content by the merging rules.
  void Merge(ConfigDocument document);

  const std::string& BaseUrl() const { return baseUrl_; }
  size_t ItemCount() const { return items_.size(); }
  // Null when `index` is not below ItemCount(). Items and groups keep their
  // addresses when later documents add to the model.
  ConfigItem* GetItem(size_t index);
  // The value of the data element with that name, empty when there is none.
  std::string GetDataValue(std::string_view name) const;
  // The first group whose type equals `type` exactly, or null.
  ConfigGroup* FindGroup(std::string_view type);
  ConfigItem& GetAppInfo() { return appInfo_; }
  const std::deque<ConfigGroup>& Groups() const { return groups_; }

 private:
  std::string baseUrl_;
  std::deque<ConfigGroup> groups_;
  std::map<std::string, std::string, std::less<>> data_;
  std::deque<ConfigItem> items_;
  ConfigItem appInfo_;
};

// The process's one model.
ConfigModel& GlobalConfigModel();

// The value stored under exactly `name` (callers pass lower-case names), or
// the empty string.
std::string GetAttribute(const ConfigEntry& entry, std::string_view name);
std::string GetAttribute(const ConfigItem& item, std::string_view name);

}  // namespace Vantrel::Assistant
