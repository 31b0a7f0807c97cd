// Obtaining the configuration document: from the configuration server (with
// a cached copy to fall back on) or from a local file, then reading it into
// the configuration model.
//
// Threads: the job thread, one call at a time (the agent is not thread-safe
// and the model has no lock).
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

#include "bankassist/engine/config/config_model.h"
#include "bankassist/engine/http/winhttp_agent.h"
#include "platform/winerror.h"

namespace Vantrel::Assistant {

// A configuration document larger than this is refused, wherever it comes
// from: the real one is a few hundred kilobytes, and a runaway or hostile
// document must not exhaust the memory.
inline constexpr size_t kMaxConfigurationBytes = 16u << 20;

// The configuration's location: VANTREL_CONFIG_URL when set and not empty,
// else the location the program was built with.
std::wstring ConfigUrl();

// True when `location` is a local file path: it does not begin with "http"
// in any letter case.
bool IsLocalConfigLocation(std::wstring_view location);

// The cached copy of the configuration fetched from `url`: a hidden file in
// the user's cache folder named by the MD5 of the URL (as UTF-8) and ".mdc".
std::string CachedConfigPath(std::wstring_view url);

// GET of `url` into `bytes` through `agent`.
HRESULT FetchConfiguration(Network::CWinHttpAgent& agent, const std::wstring& url,
                           std::string* bytes);
// The same with the program's agent and ConfigUrl().
HRESULT FetchConfiguration(std::string* bytes);

// Fetches or reads the document at `location` and reads it into `model`:
// 0 when fetched from the server (or read from the local file), 1 when the
// server could not be used and the cached copy was read instead, a negative
// result code on failure (E_FAIL when the document is not accepted). With the
// engine option ConfigCache on, every accepted fetched document replaces the
// cached copy.
HRESULT LoadConfiguration(Network::CWinHttpAgent& agent, ConfigModel& model,
                          const std::wstring& location);
// The same with the program's agent, model and ConfigUrl().
HRESULT LoadConfiguration();

}  // namespace Vantrel::Assistant
