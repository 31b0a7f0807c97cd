#include "bankassist/app/process_helpers.h"

#include "platform/process.h"
#include "platform/sysinfo.h"

namespace Vantrel {
namespace {

// Characters beyond the basic plane take two UTF-16 units on Windows, and
// the limit is counted in those.
size_t Utf16Length(std::wstring_view text) {
  size_t length = text.size();
  for (wchar_t c : text)
    if (static_cast<uint32_t>(c) > 0xFFFF) ++length;
  return length;
}

}  // namespace

int32_t RunCommandLine(std::wstring_view commandLine, bool wait, bool asDesktopUser) {
  if (Utf16Length(commandLine) > kMaxCommandLine) return -1;
  Platform::StartOptions options;
  options.asDesktopUser = asDesktopUser && IsVistaOrLater();
  // A program we do not wait for lives on after us (the tray companion, the
  // browser).
  options.detached = !wait;
  auto child = Platform::ChildProcess::Start(commandLine, options);
  if (!child) return -1;
  return child->WaitForExit(wait ? -1 : 0).value_or(0);
}

std::wstring GetIEPath() {
  std::wstring configured = Platform::ConfiguredBrowser();
  std::wstring found = Platform::FindProgram(configured);
  if (!found.empty()) return found;
  found = Platform::FindProgram(Platform::DefaultUrlOpener());
  if (!found.empty()) return found;
  return configured;
}

HRESULT OpenInIE(std::wstring_view url) {
  std::wstring browser = GetIEPath();
  if (browser.empty()) return HresultFromWin32(ERROR_FILE_NOT_FOUND);
  // Quoted and escaped, so no address can add arguments of its own.
  std::wstring commandLine = L"\"" + browser + L"\" " + Platform::QuoteArgument(url);
  return RunCommandLine(commandLine, false, true) == 0 ? S_OK : E_FAIL;
}

bool IsVistaOrLater() { return Platform::SeparatesDesktopUserRights(); }

bool IsNative64Bit() {
  uint16_t architecture = Platform::NativeProcessorArchitecture();
  return architecture == Platform::PROCESSOR_ARCHITECTURE_AMD64 ||
         architecture == Platform::PROCESSOR_ARCHITECTURE_IA64;
}

int32_t DisableFsRedirection() { return Platform::DisableFileSystemRedirection(); }
int32_t RevertFsRedirection() { return Platform::RevertFileSystemRedirection(); }

}  // namespace Vantrel
