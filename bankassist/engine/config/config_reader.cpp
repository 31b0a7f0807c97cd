// Reading a configuration document with libxml2. The parser never loads
// anything from outside the document: no network, no external DTD, no
// external entities; internal entities are expanded by our own walk under a
// budget, so a document that expands exponentially is rejected instead of
// filling the memory.
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "bankassist/engine/config/config_model.h"

namespace Vantrel::Assistant {
namespace {

// Expanded entity text may add this much to a document, beyond its own size.
constexpr size_t kExpansionAllowance = 1 << 20;
// Entities inside entities deeper than this are refused.
constexpr int kMaxEntityDepth = 16;

bool NameIs(const xmlNode* node, const char* name) {
  return node->type == XML_ELEMENT_NODE &&
         std::strcmp(reinterpret_cast<const char*>(node->name), name) == 0;
}

// Collects character data of a node list, expanding internal entities.
class TextCollector {
 public:
  explicit TextCollector(size_t budget) : budget_(budget) {}

  bool Append(const xmlNode* first, std::string* out, int depth = 0) {
    for (const xmlNode* node = first; node; node = node->next) {
      switch (node->type) {
        case XML_TEXT_NODE:
        case XML_CDATA_SECTION_NODE:
          if (!Take(reinterpret_cast<const char*>(node->content), out)) return false;
          break;
        case XML_ENTITY_REF_NODE:
          if (!Expand(node, out, depth)) return false;
          break;
        default:
          break;  // child elements, comments and instructions are not text
      }
    }
    return true;
  }

 private:
  bool Take(const char* text, std::string* out) {
    if (!text) return true;
    size_t length = std::strlen(text);
    if (length > budget_) return false;
    budget_ -= length;
    out->append(text, length);
    return true;
  }

  bool Expand(const xmlNode* reference, std::string* out, int depth) {
    const auto* entity = reinterpret_cast<const xmlEntity*>(reference->children);
    // Only entities the document itself defines are read; anything that
    // would have to be fetched rejects the document.
    if (!entity || entity->type != XML_ENTITY_DECL ||
        entity->etype != XML_INTERNAL_GENERAL_ENTITY || depth >= kMaxEntityDepth)
      return false;
    if (entity->children) return Append(entity->children, out, depth + 1);
    return Take(reinterpret_cast<const char*>(entity->content), out);
  }

  size_t budget_;
};

class DocumentReader {
 public:
  explicit DocumentReader(size_t budget) : text_(budget) {}

  bool Attributes(const xmlNode* element, AttributeMap* attributes) {
    for (const xmlAttr* attribute = element->properties; attribute; attribute = attribute->next) {
      std::string name = reinterpret_cast<const char*>(attribute->name);
      for (char& c : name)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
      std::string value;
      if (!text_.Append(attribute->children, &value)) return false;
      (*attributes)[name] = std::move(value);  // a repeated name keeps the last value
    }
    return true;
  }

  // The attribute named exactly `name`, decoded; empty when absent.
  bool Attribute(const xmlNode* element, const char* name, std::string* value) {
    value->clear();
    for (const xmlAttr* attribute = element->properties; attribute; attribute = attribute->next)
      if (std::strcmp(reinterpret_cast<const char*>(attribute->name), name) == 0) {
        value->clear();
        if (!text_.Append(attribute->children, value)) return false;
      }
    return true;
  }

  bool Entry(const xmlNode* element, ConfigEntry* entry) {
    return Attributes(element, &entry->attributes) && text_.Append(element->children, &entry->text);
  }

  // Appends one entry per child named `name`.
  bool Entries(const xmlNode* parent, const char* name, std::vector<ConfigEntry>* entries) {
    for (const xmlNode* child = parent->children; child; child = child->next) {
      if (!NameIs(child, name)) continue;
      ConfigEntry entry;
      if (!Entry(child, &entry)) return false;
      entries->push_back(std::move(entry));
    }
    return true;
  }

  bool Item(const xmlNode* element, ConfigItem* item) {
    return Attributes(element, &item->attributes) &&
           Entries(element, "detect", &item->detects) &&
           Entries(element, "installer", &item->installers);
  }

  bool Root(const xmlNode* root, ConfigDocument* document) {
    if (!NameIs(root, "checkitems")) return false;
    if (!Attribute(root, "base", &document->baseUrl)) return false;
    const xmlNode* lastData = nullptr;
    for (const xmlNode* child = root->children; child; child = child->next)
      if (NameIs(child, "data")) lastData = child;
    // Items written before the last data element are not read.
    bool itemsOpen = lastData == nullptr;
    for (const xmlNode* child = root->children; child; child = child->next) {
      if (child == lastData) itemsOpen = true;
      if (!Child(child, itemsOpen, document)) return false;
    }
    return true;
  }

 private:
  bool Child(const xmlNode* child, bool itemsOpen, ConfigDocument* document) {
    if (NameIs(child, "config")) {
      ConfigGroup group;
      return Attribute(child, "type", &group.type) && Entries(child, "entry", &group.entries) &&
             (document->groups.push_back(std::move(group)), true);
    }
    if (NameIs(child, "data")) {
      std::string name, value;
      return Attribute(child, "name", &name) && text_.Append(child->children, &value) &&
             (document->data.emplace_back(std::move(name), std::move(value)), true);
    }
    if (NameIs(child, "item") && itemsOpen) {
      ConfigItem item;
      return Item(child, &item) && (document->items.push_back(std::move(item)), true);
    }
    if (NameIs(child, "appinfo")) {
      ConfigItem info;
      return Item(child, &info) && (document->appInfos.push_back(std::move(info)), true);
    }
    return true;
  }

  TextCollector text_;
};

struct DocFree {
  void operator()(xmlDoc* doc) const { xmlFreeDoc(doc); }
};

}  // namespace

bool ConfigModel::Read(std::string_view bytes) {
  static std::once_flag initialised;
  std::call_once(initialised, [] { xmlInitParser(); });
  if (bytes.size() > static_cast<size_t>(INT32_MAX)) return false;
  // No network, no DTD loading, no entity substitution by the parser, no
  // lifted size limits; errors are answered, not printed.
  int options = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;
  std::unique_ptr<xmlDoc, DocFree> doc(xmlReadMemory(
      bytes.data(), static_cast<int>(bytes.size()), "configuration.xml", "UTF-8", options));
  if (!doc) return false;
  const xmlNode* root = xmlDocGetRootElement(doc.get());
  if (!root) return false;
  ConfigDocument document;
  DocumentReader reader(bytes.size() + kExpansionAllowance);
  if (!reader.Root(root, &document)) return false;
  Merge(std::move(document));
  return true;
}

}  // namespace Vantrel::Assistant
