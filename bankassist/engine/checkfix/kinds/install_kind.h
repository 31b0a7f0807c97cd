// The "install" kind: downloads an installer (or reuses a verified copy),
// verifies it and runs it with its configured command line, waiting for it.
// Whether the item is then installed is for its detect entries to say.
//
// Threads: the job thread, which the running installer blocks.
#pragma once
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "bankassist/engine/checkfix/icheckfix.h"

namespace Vantrel::Assistant {

// The folder downloads go to: "Download" beside the program when the engine
// option DownloadToProgramFolder is on (created when missing), else the
// temporary folder.
std::string DownloadFolder();

// The installer's location: `text` after `baseUrl` unless it holds "://".
std::wstring InstallerLocation(std::string_view text, std::string_view baseUrl);

// The local file name of a location (its part after the last "/"); nothing
// when that is empty, "." or "..", or holds a folder separator, so that no
// configuration writes outside the download folder.
std::optional<std::wstring> InstallerFileName(std::wstring_view location);

// The command line for `command` with the installer at `path`: the quoted
// path when `command` is empty; else `command` with its first "%1" (together
// with the quotes around it, when it has a quoted one) replaced by the
// quoted path.
std::wstring BuildInstallerCommandLine(std::wstring_view command, std::wstring_view path);

class ItemInstall : public ICheckFix {
 public:
  // `baseUrl` gives the configuration's BaseUrl (the program's model by default).
  explicit ItemInstall(std::function<std::string()> baseUrl = {});

  int32_t Check(const ConfigEntry& entry) override;
  int32_t Fix(const ConfigEntry& entry) override;

 private:
  std::function<std::string()> baseUrl_;
};

}  // namespace Vantrel::Assistant
