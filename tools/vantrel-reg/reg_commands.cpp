// vantrel-reg's commands: see reg_commands.h.
#include "tools/vantrel-reg/reg_commands.h"

#include <filesystem>
#include <fstream>
#include <iostream>
#include <random>
#include <sstream>

#include "platform/regfile.h"
#include "platform/text.h"
#include "tools/vantrel-reg/reg_text.h"

namespace Vantrel::RegTool {
namespace {

// Printed on success by Add, Delete, Import and Export; Query prints its listing instead.
constexpr const char* kDone = "The operation completed successfully.";

// Writes the message after "ERROR: " on the error stream and returns 1, the failing exit status,
// so callers can return its result directly.
int Fail(const Command& command, const std::string& message) {
  command.err << "ERROR: " << message << "\n";
  return 1;
}

// Joins the root's long name and a path below it with a backslash, e.g. HKEY_CURRENT_USER and
// Software\X give HKEY_CURRENT_USER\Software\X; an empty path gives the root name alone. The
// result is UTF-8 for the output streams.
std::string FullName(const Command& command, std::wstring_view path) {
  std::wstring name = command.rootName;
  if (!path.empty()) name += L"\\" + std::wstring(path);
  return Text::ToUtf8(name);
}

// Asks on the command's input; only an answer starting with y or Y agrees.
bool Confirm(const Command& command, const std::string& question) {
  // The question is flushed before reading so it appears before the answer is awaited; end of
  // input or an empty line counts as No.
  command.out << question << " (Yes/No)? " << std::flush;
  std::string answer;
  bool agreed = std::getline(command.in, answer) && !answer.empty() &&
                (answer[0] == 'y' || answer[0] == 'Y');
  if (!agreed) command.out << "The operation was canceled by the user.\n";
  return agreed;
}

// The empty value name is the key's default value, which is shown as (Default).
std::string ValueLabel(const std::wstring& name) {
  return name.empty() ? "(Default)" : Text::ToUtf8(name);
}

// One line per value: the label, type name and data as ShowData renders them, indented by four
// spaces and separated by four.
void ShowValue(const Command& command, const std::wstring& name, uint32_t type,
               const std::vector<uint8_t>& data) {
  command.out << "    " << ValueLabel(name) << "    " << TypeName(type) << "    "
              << ShowData(type, data) << "\n";
}

// The value's name in the case it was created with.
std::wstring StoredName(Reg::HKEY key, const std::wstring& asked) {
  std::wstring name;
  // Enumerates names only (type and data pointers null) and compares without case, so the asked
  // name may differ in case from the stored one; the asked name is returned when nothing matches
  // or enumeration stops early.
  for (uint32_t i = 0; Reg::EnumValue(key, i, &name, nullptr, nullptr) == ERROR_SUCCESS; ++i) {
    if (Text::EqualsNoCase(name, asked)) return name;
  }
  return asked;
}

// Prints the key's full name, then each value, then either its subkey names (without /s) or, with
// /s, each subkey recursively and depth first. Any enumeration status other than
// ERROR_NO_MORE_ITEMS stops the listing and is returned to the caller.
LSTATUS ShowKey(const Command& command, Reg::HKEY key, const std::wstring& path) {
  command.out << "\n" << FullName(command, path) << "\n";
  std::wstring name;
  uint32_t type = 0;
  std::vector<uint8_t> data;
  LSTATUS status;
  for (uint32_t i = 0; (status = Reg::EnumValue(key, i, &name, &type, &data)) == ERROR_SUCCESS; ++i)
    ShowValue(command, name, type, data);
  if (status != ERROR_NO_MORE_ITEMS) return status;
  // Subkey names are all collected before any child is opened or printed, so both the plain
  // listing and the recursion work from one completed enumeration.
  std::vector<std::wstring> children;
  for (uint32_t i = 0; (status = Reg::EnumKey(key, i, &name)) == ERROR_SUCCESS; ++i)
    children.push_back(name);
  if (status != ERROR_NO_MORE_ITEMS) return status;
  if (!command.recursive) {
    // A blank line separates the value lines from the subkey names, and appears only when there
    // are subkeys.
    if (!children.empty()) command.out << "\n";
    for (const auto& child : children)
      command.out << FullName(command, path.empty() ? child : path + L"\\" + child) << "\n";
    return ERROR_SUCCESS;
  }
  for (const auto& child : children) {
    Reg::Key sub;
    // A child that cannot be opened for reading is skipped rather than failing the whole query.
    if (Reg::OpenKey(key, child, Reg::KEY_READ, sub.put()) != ERROR_SUCCESS) continue;
    // Child paths stay relative to the root; at the root itself (empty path) the child name alone
    // is used, so no leading backslash appears.
    status = ShowKey(command, sub.get(), path.empty() ? child : path + L"\\" + child);
    if (status != ERROR_SUCCESS) return status;
  }
  return ERROR_SUCCESS;
}

// Reports through ok whether the file opened; the content is read in binary mode so the parser
// gets the bytes unchanged.
std::string ReadWholeFile(const std::string& path, bool* ok) {
  std::ifstream in(path, std::ios::binary);
  *ok = static_cast<bool>(in);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Writes through a temporary file renamed over the target, so an export
// that fails half-way never leaves a half-written file.
bool WriteWholeFile(const std::string& path, const std::string& bytes) {
  std::random_device random;
  // The random suffix keeps the temporary name apart from other runs writing next to the same
  // target, and keeps it in the target's folder for the rename.
  std::string temp = path + ".tmp-" + std::to_string(random());
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    out << bytes;
    // Flushing before the stream check makes write errors show up while the temporary file can
    // still be removed.
    out.flush();
    if (!out) {
      std::error_code ignored;
      std::filesystem::remove(temp, ignored);
      return false;
    }
  }
  std::error_code error;
  std::filesystem::rename(temp, path, error);
  if (error) std::filesystem::remove(temp, error);
  return !error;
}

}  // namespace

// Opens the key for reading; with /v or /ve it prints that one value under the key's name,
// otherwise it lists the key through ShowKey. Any failure prints the status message and returns 1.
int Query(const Command& command) {
  Reg::Key key;
  LSTATUS status = Reg::OpenKey(command.root, command.path, Reg::KEY_READ, key.put());
  if (status != ERROR_SUCCESS) return Fail(command, ErrorMessage(status));
  if (command.value) {
    uint32_t type = 0;
    std::vector<uint8_t> data;
    status = Reg::QueryValueBytes(key.get(), *command.value, &type, &data);
    if (status != ERROR_SUCCESS) return Fail(command, ErrorMessage(status));
    command.out << "\n" << FullName(command, command.path) << "\n";
    // The value is printed under its stored name, so asking in another case still shows the name
    // as it was created.
    ShowValue(command, StoredName(key.get(), *command.value), type, data);
    command.out << "\n";
    return 0;
  }
  status = ShowKey(command, key.get(), command.path);
  if (status != ERROR_SUCCESS) return Fail(command, ErrorMessage(status));
  command.out << "\n";
  return 0;
}

// Parses the type and data before touching the registry, so an unknown type or bad data changes
// nothing. Without /v or /ve only the CreateKey call acts on the registry before the success
// message.
int Add(const Command& command) {
  // REG_SZ applies when /t is absent, and a missing /d reads as empty data, e.g. REG_DWORD with no
  // /d stores 0.
  uint32_t type = Reg::REG_SZ;
  if (command.type) {
    auto known = TypeByName(*command.type);
    if (!known) return Fail(command, "Invalid type \"" + *command.type + "\".");
    type = *known;
  }
  std::optional<std::vector<uint8_t>> data =
      ReadData(type, command.data.value_or(""), command.separator);
  if (!data) return Fail(command, "Invalid data for " + TypeName(type) + ".");

  Reg::Key key;
  LSTATUS status = Reg::CreateKey(command.root, command.path, Reg::KEY_ALL_ACCESS, key.put());
  if (status != ERROR_SUCCESS) return Fail(command, ErrorMessage(status));
  if (command.value) {
    uint32_t size = 0;
    // Only the status matters here: ERROR_SUCCESS means the value exists; any other status, access
    // errors included, counts as absent and no question is asked.
    bool exists = Reg::QueryValue(key.get(), *command.value, nullptr, nullptr, &size) ==
                  ERROR_SUCCESS;
    if (exists && !command.force &&
        !Confirm(command, "Value " + ValueLabel(*command.value) + " exists, overwrite"))
      return 1;
    status = Reg::SetValue(key.get(), *command.value, type, data->data(),
                           static_cast<uint32_t>(data->size()));
    if (status != ERROR_SUCCESS) return Fail(command, ErrorMessage(status));
  }
  command.out << kDone << "\n";
  return 0;
}

// Three modes: /v or /ve removes one value, /va removes every value but leaves the key and its
// subkeys, and otherwise the whole key tree goes. Each mode asks first unless /f was given.
int Delete(const Command& command) {
  Reg::Key key;
  LSTATUS status = Reg::OpenKey(command.root, command.path, Reg::KEY_ALL_ACCESS, key.put());
  if (status != ERROR_SUCCESS) return Fail(command, ErrorMessage(status));
  if (command.value) {
    uint32_t size = 0;
    // Querying first makes a missing value fail before the user is asked anything.
    status = Reg::QueryValue(key.get(), *command.value, nullptr, nullptr, &size);
    if (status != ERROR_SUCCESS) return Fail(command, ErrorMessage(status));
    if (!command.force &&
        !Confirm(command, "Delete the registry value " + ValueLabel(*command.value)))
      return 1;
    status = Reg::DeleteValue(key.get(), *command.value);
  } else if (command.allValues) {
    if (!command.force &&
        !Confirm(command, "Delete all values under the registry key " +
                              FullName(command, command.path)))
      return 1;
    std::wstring name;
    // Always enumerates index 0 because each deletion shifts the remaining values down; the loop
    // ends on ERROR_NO_MORE_ITEMS or on the first failure of either call.
    while (status == ERROR_SUCCESS &&
           (status = Reg::EnumValue(key.get(), 0, &name, nullptr, nullptr)) == ERROR_SUCCESS)
      status = Reg::DeleteValue(key.get(), name);
    if (status == ERROR_NO_MORE_ITEMS) status = ERROR_SUCCESS;
  } else {
    if (command.path.empty()) return Fail(command, "A root key cannot be deleted.");
    if (!command.force &&
        !Confirm(command, "Permanently delete the registry key " + FullName(command, command.path)))
      return 1;
    // Releases the open handle on the key before DeleteTree removes the key through the root.
    key = Reg::Key();
    status = Reg::DeleteTree(command.root, command.path);
  }
  if (status != ERROR_SUCCESS) return Fail(command, ErrorMessage(status));
  command.out << kDone << "\n";
  return 0;
}

// Reads and parses the whole file before applying anything, so a syntax error imports nothing; an
// error while applying leaves earlier entries applied, and the message names the failing line.
int Import(const Command& command) {
  bool readable = false;
  std::string bytes = ReadWholeFile(command.file, &readable);
  if (!readable) return Fail(command, "Cannot read the file " + command.file + ".");
  std::vector<Reg::RegFileEntry> entries;
  Reg::RegFileError problem;
  if (!Reg::ParseRegFile(bytes, &entries, &problem))
    return Fail(command, command.file + ", line " + std::to_string(problem.line) + ": " +
                             problem.message + "; nothing was imported.");
  LSTATUS status = Reg::ApplyRegFile(entries, &problem);
  if (status != ERROR_SUCCESS)
    return Fail(command, command.file + ", line " + std::to_string(problem.line) + ": " +
                             problem.message + ": " + ErrorMessage(status) +
                             " The lines before it were imported.");
  command.out << kDone << "\n";
  return 0;
}

// Builds the export text in memory before checking or asking about the target, so a registry
// failure neither prompts nor touches the file; /regedit4 selects the older file format.
int Export(const Command& command) {
  std::string bytes;
  auto version = command.regedit4 ? Reg::RegFileVersion::Regedit4 : Reg::RegFileVersion::Version5;
  LSTATUS status = Reg::ExportRegFile(command.root, command.rootName, command.path, version, &bytes);
  if (status != ERROR_SUCCESS) return Fail(command, ErrorMessage(status));
  std::error_code ignored;
  // An error while checking existence counts as not existing, so no question is asked in that
  // case.
  if (std::filesystem::exists(command.file, ignored) && !command.force &&
      !Confirm(command, "File " + command.file + " already exists. Overwrite"))
    return 1;
  if (!WriteWholeFile(command.file, bytes))
    return Fail(command, "Cannot write the file " + command.file + ".");
  command.out << kDone << "\n";
  return 0;
}

}  // namespace Vantrel::RegTool
