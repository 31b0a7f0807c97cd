/*
 * Runs an item's uninstaller. RunItemUninstaller takes the command from the first existing path in
 * uninstall_file, or else from the UninstallString of the first readable registry entry named in
 * uninstall_reg, and runs it through RunCommandLine. UninstallItem checks the page's index and
 * reports whether RunCommandLine returned something other than -1.
 */
#include "bankassist/commands/uninstall.h"

#include <optional>
#include <vector>

#include "bankassist/app/process_helpers.h"
#include "bankassist/commands/item_paths.h"
#include "platform/process.h"
#include "platform/registry.h"
#include "platform/text.h"

namespace Vantrel {
namespace {

// The value counts only as a text that fits the buffer and ends in its zero.
std::optional<std::wstring> ReadUninstallString(std::string_view entryName) {
  Reg::Key key;
  if (Reg::OpenKey(Reg::LocalMachine(), kUninstallKey + Text::FromUtf8(entryName), Reg::KEY_READ,
                   key.put()) != ERROR_SUCCESS)
    return std::nullopt;
  // The buffer holds kPathBuffer UTF-16 units, which is 520 bytes.
  std::vector<uint8_t> data(kPathBuffer * 2);
  uint32_t type = 0;
  uint32_t size = static_cast<uint32_t>(data.size());
  if (Reg::QueryValue(key.get(), L"UninstallString", &type, data.data(), &size) != ERROR_SUCCESS)
    return std::nullopt;
  if (type != Reg::REG_SZ && type != Reg::REG_EXPAND_SZ) return std::nullopt;
  if (size == 0) return std::wstring();
  // The data must be whole UTF-16 units ending in a zero unit. Example: 10 bytes ending 00 00 give
  // four characters, and anything after an embedded zero is then dropped.
  if (size % 2 != 0 || data[size - 1] != 0 || data[size - 2] != 0) return std::nullopt;
  std::wstring text = Text::FromUtf16Le(data.data(), size - 2);
  return text.substr(0, text.find(L'\0'));
}

}  // namespace

std::wstring UninstallCommandOf(std::wstring_view text) {
  // Only one outer pair of quotes with no quote inside is stripped: a quoted bare path loses its
  // quotes, while a quoted path followed by switches does not end in a quote and is kept as it is.
  const bool enclosed = text.size() >= 2 && text.front() == L'"' && text.back() == L'"' &&
                        text.substr(1, text.size() - 2).find(L'"') == std::wstring_view::npos;
  return std::wstring(enclosed ? text.substr(1, text.size() - 2) : text);
}

std::wstring FindUninstallString(std::string_view entryNames) {
  for (std::string_view name : SplitList(entryNames)) {
    // The first entry whose value reads is used even when it is empty. RunItemUninstaller then
    // returns false without trying later entries.
    if (auto text = ReadUninstallString(name)) return UninstallCommandOf(*text);
  }
  return {};
}

bool RunItemUninstaller(const Assistant::ConfigItem& item) {
  const std::string files = Assistant::GetAttribute(item, "uninstall_file");
  const std::string entries = Assistant::GetAttribute(item, "uninstall_reg");
  std::wstring command;
  // uninstall_file is used whenever it is non-empty, and found is not consulted. When no path
  // exists, the last expansion tried, if non-empty, goes on to be run as a command line.
  if (!files.empty()) {
    bool found = false;
    command = FirstExistingPath(files, &found);
  } else if (!entries.empty()) {
    command = FindUninstallString(entries);
  } else {
    return false;
  }
  if (command.empty()) return false;
  // An existing file is a program started without arguments; anything else
  // (a path followed by switches) is a command line.
  const std::wstring line = PathExists(command) ? Platform::QuoteArgument(command) : command;
  return RunCommandLine(line, true, false) != -1;
}

void UninstallItem(Assistant::ConfigModel& model, UI::Variant& result, const UI::Variant& argument) {
  // A non-integer or negative index, or one naming no item, leaves the result as the dispatcher
  // cleared it.
  if (!argument.IsI4() || argument.intVal() < 0) return;
  const Assistant::ConfigItem* item = model.GetItem(static_cast<size_t>(argument.intVal()));
  if (!item) return;
  result = UI::Variant::Bool(RunItemUninstaller(*item));
}

}  // namespace Vantrel
