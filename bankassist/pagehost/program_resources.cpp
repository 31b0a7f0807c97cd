/*
 * Gives the page host a lookup into the program's own resources. The function it returns turns the
 * type and name strings into resource identifiers and returns a copy of the bytes it finds.
 */
#include "bankassist/pagehost/page_resources.h"

#include "platform/resources.h"
#include "platform/text.h"

namespace Vantrel::UI {
namespace {

Platform::ResourceId ToResourceId(std::wstring_view text, bool isType) {
  if (isType && Text::EqualsNoCase(text, L"HTML")) return Platform::ResourceId(Platform::RT_HTML);
  // Only one to five digits can be a number: "00129" gives 129 and "65535" stays a number, while
  // "65536", "123456" and "12a" stay names.
  bool digits = !text.empty() && text.size() <= 5;
  unsigned long number = 0;
  for (wchar_t c : text) {
    if (c < L'0' || c > L'9') digits = false;
    else number = number * 10 + (c - L'0');
  }
  if (digits && number <= 0xFFFF) return Platform::ResourceId(static_cast<uint16_t>(number));
  return Platform::ResourceId(text);
}

}  // namespace

ResourceLookup ProgramResources() {
  return [](std::wstring_view type, std::wstring_view name) -> std::optional<std::string> {
    const Platform::ResourceModule* self = Platform::ResourceModule::Self();
    // With no resource module to search, every lookup finds nothing.
    if (!self) return std::nullopt;
    const std::string* data = self->Find(ToResourceId(type, true), ToResourceId(name, false));
    if (!data) return std::nullopt;
    return *data;
  };
}

}  // namespace Vantrel::UI
