/*
 * Implements the install kind and the helpers that place and run an installer. Fix resolves the
 * entry text against the base URL and takes its last part as a file name in the download folder. A
 * copy already there is reused when it matches the entry's digests; otherwise the installer is
 * downloaded. The file is then run with the command line built from the "command" attribute. Check
 * always answers Satisfied, so an item's detect entries decide whether it is installed.
 */
#include "bankassist/engine/checkfix/kinds/install_kind.h"

#include "bankassist/app/engine_options.h"
#include "bankassist/app/process_helpers.h"
#include "bankassist/engine/checkfix/kinds/verified_download.h"
#include "platform/environment.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/text.h"

namespace Vantrel::Assistant {

using namespace CheckFixCode;

namespace {

constexpr size_t kMaxPathChars = 260;
constexpr char kContextAttribute[] = "<para>";

// The context value InstallItem wrote; 0 when absent or not a number.
uintptr_t ContextValue(const ConfigEntry& entry) {
  // Only an all-digit text counts: "12" gives 12, while "12a" and "-3" give 0.
  std::string text = GetAttribute(entry, kContextAttribute);
  if (text.empty()) return 0;
  uintptr_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return 0;
    value = value * 10 + uintptr_t(c - '0');
  }
  return value;
}

bool StartsWithNoCase(std::wstring_view text, std::wstring_view prefix) {
  return text.size() >= prefix.size() && Text::EqualsNoCase(text.substr(0, prefix.size()), prefix);
}

}  // namespace

std::string DownloadFolder() {
  // With the option on, the folder sits beside the executable; otherwise TMPDIR is used when it is
  // set and not empty, else the system /tmp. Either folder is created when missing.
  if (GetEngineOption(DownloadToProgramFolder) != 0) {
    std::string folder = Paths::DirName(Paths::ExecutablePath()) + "/Download";
    Paths::MakeDirs(folder);
    return folder;
  }
  std::optional<std::wstring> temp = Platform::GetVariable(L"TMPDIR");
  std::string folder = temp && !temp->empty() ? Text::ToUtf8(*temp) : Paths::SystemPath("/tmp");
  Paths::MakeDirs(folder);
  return folder;
}

std::wstring InstallerLocation(std::string_view text, std::string_view baseUrl) {
  // No separator is added, so the base must end in one: a base ending in "/" followed by
  // "pkg/setup.exe" gives that base with "pkg/setup.exe" appended.
  if (!text.empty() && text.find("://") == std::string_view::npos) {
    return Text::FromUtf8(std::string(baseUrl) + std::string(text));
  }
  return Text::FromUtf8(text);
}

std::optional<std::wstring> InstallerFileName(std::wstring_view location) {
  size_t slash = location.rfind(L'/');
  std::wstring name(slash == std::wstring_view::npos ? location : location.substr(slash + 1));
  // Example: a location ending in "x/" gives an empty name, and "a/b\c.exe" gives "b\c.exe", which
  // holds a backslash; both are refused.
  if (name.empty() || name == L"." || name == L".." || name.find(L'\\') != std::wstring::npos) {
    return std::nullopt;
  }
  return name;
}

std::wstring BuildInstallerCommandLine(std::wstring_view command, std::wstring_view path) {
  std::wstring quoted = L"\"" + std::wstring(path) + L"\"";
  if (command.empty()) return quoted;
  std::wstring line(command);
  // The quoted form is tried first so the path's quotes are not doubled: 'run /i "%1" /q' becomes
  // 'run /i "<path>" /q'. A command without "%1" comes back without the path.
  if (size_t at = line.find(L"\"%1\""); at != std::wstring::npos) return line.replace(at, 4, quoted);
  if (size_t at = line.find(L"%1"); at != std::wstring::npos) return line.replace(at, 2, quoted);
  return line;
}

ItemInstall::ItemInstall(std::function<std::string()> baseUrl) : baseUrl_(std::move(baseUrl)) {
  // The default reads the model at every Fix, so a changed BaseUrl applies to later calls.
  if (!baseUrl_) baseUrl_ = [] { return GlobalConfigModel().BaseUrl(); };
}

int32_t ItemInstall::Check(const ConfigEntry&) { return Satisfied; }

int32_t ItemInstall::Fix(const ConfigEntry& entry) {
  std::wstring location = InstallerLocation(entry.text, baseUrl_());
  std::optional<std::wstring> name = InstallerFileName(location);
  if (!name) return Failed;
  std::string localPath = DownloadFolder() + "/" + Text::ToUtf8(*name);
  // The length is counted in UTF-16 characters, as ExpandFilePath counts it.
  if (Text::FromUtf8(localPath).size() >= kMaxPathChars) return Failed;
  bool hasDigest = EntryHasDigest(entry);
  // A file already in the folder is reused only when the entry has a digest and the file matches
  // it; otherwise it is downloaded again.
  if (!hasDigest || !FileMatchesDigests(localPath, entry)) {
    // Without a digest only an https server can vouch for the installer.
    if (!hasDigest && !StartsWithNoCase(location, L"https://")) return Failed;
    // The number in the "<para>" attribute goes to the download unchanged, or 0 when there is
    // none.
    if (!DownloadVerified(location, localPath, ContextValue(entry), entry)) return Failed;
  }
  Files::MakeExecutable(localPath);
  // The installer's exit code and a failure to start it are not examined:
  // the item's detect entries tell what was installed.
  RunCommandLine(BuildInstallerCommandLine(Text::FromUtf8(GetAttribute(entry, "command")), Text::FromUtf8(localPath)),
                 true, false);
  return Satisfied;
}

}  // namespace Vantrel::Assistant
