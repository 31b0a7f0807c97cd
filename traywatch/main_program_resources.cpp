/*
 * Opens the main program's file as a resource module and copies out the group icon with the icon
 * number and the string with the tooltip number, after narrowing each number to 16 bits. An
 * unreadable module, an out-of-range icon number or a missing or empty icon gives nothing, while a
 * missing string or out-of-range tooltip number only leaves the tooltip empty.
 */
#include "traywatch/main_program_resources.h"

#include <memory>

#include "platform/resources.h"
#include "platform/text.h"

namespace Vantrel::TrayWatch {
namespace {

// Resource numbers are 16 bits wide; anything else names no resource.
std::optional<uint16_t> ResourceNumber(int32_t id) {
  if (id < 0 || id > 0xFFFF) return std::nullopt;
  return static_cast<uint16_t>(id);
}

}  // namespace

std::optional<MainProgramResources> LoadMainProgramResources(const std::wstring& mainProgram,
                                                             int32_t tooltipStringId,
                                                             int32_t iconId) {
  std::unique_ptr<Platform::ResourceModule> module =
      Platform::ResourceModule::Open(Text::ToUtf8(mainProgram));
  std::optional<uint16_t> iconNumber = ResourceNumber(iconId);
  if (!module || !iconNumber) return std::nullopt;
  const std::string* icon = module->Find(Platform::RT_GROUP_ICON, *iconNumber);
  if (!icon || icon->empty()) return std::nullopt;

  MainProgramResources resources;
  resources.icon.assign(icon->begin(), icon->end());
  if (std::optional<uint16_t> stringNumber = ResourceNumber(tooltipStringId))
    resources.tooltip = module->LoadString(*stringNumber).value_or(L"");
  return resources;
}

}  // namespace Vantrel::TrayWatch
