/*
 * Merge folds each accepted document into the lasting model. Groups with a type already present
 * extend the earlier group's entries. Data values overwrite by name, and items are appended.
 * Appinfo attributes overwrite by name, while their detects and installers are appended. Groups
 * and items live in deques, so later merges do not move them.
 */
#include "bankassist/engine/config/config_model.h"

#include <utility>

namespace Vantrel::Assistant {
namespace {

std::string Lookup(const AttributeMap& attributes, std::string_view name) {
  auto found = attributes.find(name);
  return found == attributes.end() ? std::string() : found->second;
}

// The elements are moved out, leaving `from` holding moved-from values.
template <typename T>
void AppendAll(std::vector<T>& to, std::vector<T>& from) {
  for (T& value : from) to.push_back(std::move(value));
}

}  // namespace

void ConfigModel::Merge(ConfigDocument document) {
  // Every merge replaces the base URL, even with an empty one when the document has no "base"
  // attribute.
  baseUrl_ = std::move(document.baseUrl);
  for (ConfigGroup& group : document.groups) {
    // Two config elements of the same type in one document join as well: the first is added, and
    // the second's entries are appended to it.
    ConfigGroup* existing = FindGroup(group.type);
    if (existing)
      AppendAll(existing->entries, group.entries);
    else
      groups_.push_back(std::move(group));
  }
  // A later value for the same name replaces the earlier one, across documents and within a single
  // document.
  for (auto& [name, value] : document.data) data_[name] = std::move(value);
  for (ConfigItem& item : document.items) items_.push_back(std::move(item));
  for (ConfigItem& info : document.appInfos) {
    for (auto& [name, value] : info.attributes) appInfo_.attributes[name] = std::move(value);
    AppendAll(appInfo_.detects, info.detects);
    AppendAll(appInfo_.installers, info.installers);
  }
}

ConfigItem* ConfigModel::GetItem(size_t index) {
  return index < items_.size() ? &items_[index] : nullptr;
}

std::string ConfigModel::GetDataValue(std::string_view name) const {
  auto found = data_.find(name);
  return found == data_.end() ? std::string() : found->second;
}

ConfigGroup* ConfigModel::FindGroup(std::string_view type) {
  for (ConfigGroup& group : groups_)
    if (group.type == type) return &group;
  return nullptr;
}

ConfigModel& GlobalConfigModel() {
  // The model is built on first use and lives until the process ends.
  static ConfigModel model;
  return model;
}

std::string GetAttribute(const ConfigEntry& entry, std::string_view name) {
  return Lookup(entry.attributes, name);
}

std::string GetAttribute(const ConfigItem& item, std::string_view name) {
  return Lookup(item.attributes, name);
}

}  // namespace Vantrel::Assistant
