// Downloads that the kinds accept only when verified: the entry's MD5 and
// SHA-1 (hexadecimal, either case) where given, else a transfer over https
// with the server's certificate checked.
//
// Threads: the job thread (the program's HTTP agent is used from it only).
#pragma once
#include <cstdint>
#include <string>

#include "bankassist/engine/config/config_model.h"

namespace Vantrel::Assistant {

// True when the entry names an "md5" or "sha1".
bool EntryHasDigest(const ConfigEntry& entry);

// True when `path` is an existing file whose digests equal those the entry
// names (an entry naming none accepts any existing file).
bool FileMatchesDigests(const std::string& path, const ConfigEntry& entry);

// Downloads `url` (absolute, or a path on the agent's current connection) to
// `path` with the program's agent, reporting progress with `context`. True
// when the download succeeded and verifies as above.
bool DownloadVerified(const std::wstring& url, const std::string& path, uintptr_t context,
                      const ConfigEntry& entry);

}  // namespace Vantrel::Assistant
