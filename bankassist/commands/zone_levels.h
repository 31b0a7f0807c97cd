// The browser security levels of the Internet and Trusted Sites zones: the
// zone's current and recommended templates, kept in the registry store where
// the browser keeps them (values "CurrentLevel" and "RecommendedLevel" of
// "...\Internet Settings\Zones\<n>"; the user's key first, then the machine's,
// then the browser's defaults), and the repair that puts a zone back on its
// recommended template and copies that template's policies into it.
//
// Threads: any; no state.
#pragma once
#include <cstdint>
#include <optional>

namespace Vantrel {

inline constexpr uint32_t URLTEMPLATE_CUSTOM = 0;
inline constexpr uint32_t URLTEMPLATE_LOW = 0x10000;
inline constexpr uint32_t URLTEMPLATE_MEDLOW = 0x10500;
inline constexpr uint32_t URLTEMPLATE_MEDIUM = 0x11000;
inline constexpr uint32_t URLTEMPLATE_MEDHIGH = 0x11500;
inline constexpr uint32_t URLTEMPLATE_HIGH = 0x12000;

// Level index 0 (custom) to 5 (high) of a template value. A value outside the
// six templates is a level the user made, so it counts as custom (0).
uint32_t LevelIndexOfTemplate(uint32_t templateValue);
// The template of a level index; nothing for an index above 5.
std::optional<uint32_t> TemplateOfLevelIndex(uint32_t levelIndex);

struct ZoneTemplates {
  uint32_t current = URLTEMPLATE_CUSTOM;
  uint32_t recommended = URLTEMPLATE_CUSTOM;
};

// Nothing when the zone has no attributes to read (not 2 or 3).
std::optional<ZoneTemplates> ReadZoneTemplates(uint32_t zone);

// Sets the zone's current template and copies the template's policies (the
// values of "...\Internet Settings\TemplatePolicies\<name>") into the zone's
// key. False when any write fails or the template is not one of the five
// named ones (custom has no policies to copy).
bool ApplyZoneTemplate(uint32_t zone, uint32_t templateValue);

}  // namespace Vantrel
